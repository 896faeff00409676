/*
 * Runs the data loader and the validator over a temporary copy of the shipped files, first
 * untouched and then with deliberate faults. Each case edits the parsed JSON of a file, writes it
 * back, loads the whole folder and looks for the exact problem lines, which name file, record and
 * field. Since many cases plant several faults at once, they also show that loading goes on after
 * the first problem. The cases address records by position, so they depend on the order of rooms,
 * levels and scenery in the shipped files.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "content/DataValidator.h"
#include "content/GameData.h"

using namespace Korvane::Cryptsum;
namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

const fs::path kAssets = CRYPTSUM_TEST_ASSETS_DIR;

// A private copy of the shipped data that one case breaks in one place.
class DataValidation : public ::testing::Test {
  protected:
    // The process id and test name keep test programs that run at the same time out of each
    // other's folder. Removing the folder first matters because this is also called again within
    // one test: the copy would fail on files that already exist, and earlier edits have to vanish.
    // The parent folder must exist before the two recursive copies.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() /
               ("cryptsum-data-" + std::to_string(getpid()) + "-" + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        fs::copy(kAssets / "data", dir_ / "data", fs::copy_options::recursive);
        fs::copy(kAssets / "tables", dir_ / "tables", fs::copy_options::recursive);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Parses the file, lets the caller change the document in place and writes it back indented.
    // The ordered JSON type keeps the fields in their file order. The file must exist and be valid
    // JSON, or the parse throws and the test fails.
    void Edit(std::string_view file, const std::function<void(Json&)>& change) {
        const fs::path path = dir_ / fs::path(file);
        Json document;
        {
            std::ifstream in(path);
            document = Json::parse(in);
        }
        change(document);
        std::ofstream(path) << document.dump(2);
    }
    void Write(std::string_view file, const std::string& text) {
        std::ofstream(dir_ / fs::path(file)) << text;
    }
    // Loads the edited folder and returns the problems as text in the order reported. Loading is
    // expected to fail, but a wrong success is recorded without stopping, so the caller's search
    // still shows which lines are missing.
    std::vector<std::string> Messages() {
        auto result = GameData::Load(dir_);
        EXPECT_FALSE(result.Ok());
        std::vector<std::string> lines;
        for (const auto& p : result.problems) lines.push_back(p.ToString());
        return lines;
    }
    // Positions follow the shipped files. Rooms 0 to 3 are Adventure_1_Room1, Adventure_1_Room2,
    // Survival_1_Room and Training_Room; levels 0 to 2 are Adventure_1, Survival_1 and Training.
    // Reordering the data would make cases edit a different record from the one their messages
    // name.
    static Json& Room(Json& d, int i) { return d["Rooms"][i]; }
    static Json& Level(Json& d, int i) { return d["Levels"][i]; }

    fs::path dir_;
};

// One row of the fault table: which file to change, how, and the lines that must then appear. The
// name is used just in failure output.
struct Case {
    const char* name;
    std::string_view file;
    std::function<void(Json&)> change;
    std::vector<std::string> expected;  // every line must be reported
};

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += "  " + line + "\n";
    return text;
}

}  // namespace

// The baseline for the fault cases: the unedited copy has to pass, otherwise a line found later
// could stem from the shipped data and not from the planted fault.
TEST_F(DataValidation, ShippedSetIsValid) {
    std::ostringstream out;
    EXPECT_EQ(DataValidator::Run(dir_, out), 0) << out.str();
    EXPECT_NE(out.str().find("are valid: "), std::string::npos) << out.str();
}

// Each row starts from fresh data, plants its faults and looks for complete message lines, so a
// changed wording, index or record name fails here as well.
TEST_F(DataValidation, EveryFaultIsNamedByFileRecordAndField) {
    const std::string rooms(GameData::kRoomsFile);
    const std::string levels(GameData::kLevelsFile);
    // Some single edits must give two lines. Pointing Adventure_1_Room1 at "Nowhere" is a broken
    // link in the rooms file, and it also leaves the chain with 0 rooms after the first while
    // TotalRooms asks for 1, which is reported against the level. The first room is not counted:
    // with TotalRooms raised to 3, the intact chain has 1 room after it, namely Adventure_1_Room2.
    const Case cases[] = {
        {"life above 5",
         GameData::kRoomsFile,
         [](Json& d) {
             // The first value is valid, so the message must point at index 1. Braces build a JSON
             // list even around a single value, which is why the cases with one value in braces
             // expect index 0.
             Room(d, 0)["MonsterWaves"][0]["MonsterTypes"][0]["MonsterLife"] = {1, 6};
         },
         {rooms + ": room \"Adventure_1_Room1\": MonsterWaves[0].MonsterTypes[0].MonsterLife[1]: "
                  "life 6 is outside 1-5"}},
        {"life 0",
         GameData::kRoomsFile,
         [](Json& d) { Room(d, 1)["MonsterWaves"][0]["MonsterTypes"][1]["MonsterLife"] = {0}; },
         {rooms + ": room \"Adventure_1_Room2\": MonsterWaves[0].MonsterTypes[1].MonsterLife[0]: "
                  "life 0 is outside 1-5"}},
        {"wave without kinds",
         GameData::kRoomsFile,
         [](Json& d) {
             // An empty list and an absent field both leave the wave without monsters and must
             // give the same message.
             Room(d, 0)["MonsterWaves"][1]["MonsterTypes"] = Json::array();
             Room(d, 1)["MonsterWaves"][0].erase("MonsterTypes");
         },
         {rooms + ": room \"Adventure_1_Room1\": MonsterWaves[1].MonsterTypes: a wave needs at "
                  "least one monster kind",
          rooms + ": room \"Adventure_1_Room2\": MonsterWaves[0].MonsterTypes: a wave needs at "
                  "least one monster kind"}},
        {"missing next room",
         GameData::kRoomsFile,
         [](Json& d) { Room(d, 0)["NextRoom"] = {"Nowhere"}; },
         {rooms + ": room \"Adventure_1_Room1\": NextRoom[0]: no room has the Id \"Nowhere\"",
          levels + ": level \"Adventure_1\": FirstRoom[0]: the NextRoom chain from "
                   "\"Adventure_1_Room1\" has 0 room(s) after it, TotalRooms needs 1"}},
        {"missing first room, scenery and next level",
         GameData::kLevelsFile,
         [](Json& d) {
             // The valid Id comes first so that the broken one is reported at index 1, not simply
             // at the start of the list.
             Level(d, 1)["FirstRoom"] = {"Survival_1_Room", "Ghost"};
             Level(d, 1)["Scenery"] = "Moon";
             Level(d, 0)["NextLevel"] = "Adventure_99";
         },
         {levels + ": level \"Survival_1\": FirstRoom[1]: no room has the Id \"Ghost\"",
          levels + ": level \"Survival_1\": Scenery: no scenery has the Id \"Moon\"",
          levels + ": level \"Adventure_1\": NextLevel: no level has the Name \"Adventure_99\""}},
        {"chain shorter than TotalRooms",
         GameData::kLevelsFile,
         [](Json& d) { Level(d, 0)["TotalRooms"] = 3; },
         {levels + ": level \"Adventure_1\": FirstRoom[0]: the NextRoom chain from "
                   "\"Adventure_1_Room1\" has 1 room(s) after it, TotalRooms needs 3"}},
        {"level without first room",
         GameData::kLevelsFile,
         [](Json& d) { Level(d, 2)["FirstRoom"] = Json::array(); },
         {levels + ": level \"Training\": FirstRoom: a level needs at least one first room"}},
        {"duplicate room Id",
         GameData::kRoomsFile,
         [](Json& d) { Room(d, 3)["Id"] = "Survival_1_Room"; },
         {rooms + ": room \"Survival_1_Room\": Id: duplicate Id \"Survival_1_Room\""}},
        {"duplicate level name and id",
         GameData::kLevelsFile,
         [](Json& d) {
             // The copy shares its Name with Survival_1 and so gives the duplicate name. It is a
             // separate value, not a reference into the list that the next line makes longer.
             Json copy = Level(d, 1);
             d["Levels"].push_back(copy);
             // Training now collides with Survival_1. The message speaks of a Survival Id because
             // Ids are compared within a level mode.
             Level(d, 2)["Id"] = 1;
         },
         {levels + ": level \"Training\": Id: duplicate Survival Id 1 (also used by "
                   "\"Survival_1\")",
          levels + ": level \"Survival_1\": Name: duplicate Name \"Survival_1\""}},
        {"duplicate scenery",
         GameData::kSceneryFile,
         [](Json& d) { d["Scenery"][1]["Id"] = "Crypt"; },
         {std::string(GameData::kSceneryFile) + ": scenery \"Crypt\": Id: duplicate Id \"Crypt\""}},
        {"duplicate table id",
         GameData::kRankNamesFile,
         [](Json& d) { d[2]["Id"] = 1; },
         {std::string(GameData::kRankNamesFile) + ": row 1: Id: duplicate Id 1"}},
        {"wrong types",
         GameData::kRoomsFile,
         [](Json& d) {
             // One wrong type is planted in each of four rooms, covering a number, a whole number
             // inside a nested list, a boolean and a list. A wrong value in one room must not hide
             // those in the rooms after it.
             Room(d, 0)["DelayBetweenMonsterWaves"] = "3";
             Room(d, 1)["MonsterWaves"][0]["MonsterTypes"][0]["MonsterLife"] = {"2"};
             Room(d, 2)["IsTraining"] = 1;
             Room(d, 3)["MonsterWaves"] = Json::object();
         },
         {rooms + ": room \"Adventure_1_Room1\": DelayBetweenMonsterWaves: expected a number, "
                  "found a text",
          rooms + ": room \"Adventure_1_Room2\": MonsterWaves[0].MonsterTypes[0].MonsterLife[0]: "
                  "expected a whole number, found a text",
          rooms + ": room \"Survival_1_Room\": IsTraining: expected true or false, found a whole "
                  "number",
          rooms + ": room \"Training_Room\": MonsterWaves: expected a list, found an object"}},
        {"room id of the wrong type",
         GameData::kRoomsFile,
         [](Json& d) { Room(d, 3)["Id"] = 4; },
         {rooms + ": room 4: Id: expected a text, found a whole number"}},
        {"unknown names",
         GameData::kRoomsFile,
         [](Json& d) {
             auto& kind = Room(d, 0)["MonsterWaves"][0]["MonsterTypes"][0];
             kind["SumDifficulty"] = {"Level11"};
             // This adds a field that the format does not have, so it is reported by its name,
             // whatever its value holds.
             kind["SumsType"] = {"Sum"};
         },
         {rooms + ": room \"Adventure_1_Room1\": MonsterWaves[0].MonsterTypes[0].SumsType: "
                  "unknown field",
          rooms + ": room \"Adventure_1_Room1\": MonsterWaves[0].MonsterTypes[0].SumDifficulty[0]: "
                  "unknown value \"Level11\" (expected one of Level1, Level2, Level3, Level4, "
                  "Level5, Level6, Level7, Level8, Level9, Level10)"}},
        {"missing field",
         GameData::kRoomsFile,
         [](Json& d) { Room(d, 2)["MonsterWaves"][0].erase("MaxMonsterDifficulty"); },
         {rooms + ": room \"Survival_1_Room\": MonsterWaves[0].MaxMonsterDifficulty: missing"}},
        {"bad colour",
         GameData::kOutlineColorsFile,
         [](Json& d) {
             // Three numbers make the wrong length, so the list is rejected as a whole. The next
             // colour has four, so its entries are checked one by one and the 2 is reported at
             // index 1.
             d["sumOutlineColor"] = {1, 0, 0};
             d["divisionOutlineColor"] = {1, 2, 0, 1};
         },
         {std::string(GameData::kOutlineColorsFile) +
              ": sumOutlineColor: expected a list of four numbers (red, green, blue, alpha), "
              "found a list",
          std::string(GameData::kOutlineColorsFile) +
              ": divisionOutlineColor[1]: 2 is outside 0-1"}},
        {"default life range",
         GameData::kMonsterDifficultyFile,
         [](Json& d) {
             // The upper limit is exclusive: maxLife 7 would allow a life of 6, and that 6 is what
             // the message names. The lower limit is itself a possible life, so 0 is reported
             // directly.
             d["minLife"] = 0;
             d["maxLife"] = 7;
         },
         {std::string(GameData::kMonsterDifficultyFile) + ": minLife: life 0 is outside 1-5",
          std::string(GameData::kMonsterDifficultyFile) +
              ": maxLife: life 6 (maxLife - 1) is outside 1-5"}},
        {"room without waves and negative delays",
         GameData::kRoomsFile,
         [](Json& d) {
             Room(d, 3)["MonsterWaves"] = Json::array();
             Room(d, 2)["DelayBetweenMonsterWaves"] = -1;
             Room(d, 2)["MonsterWaves"][0]["DelayBetweenMonsters"] = -0.5;
             // The multiplier must be strictly above 0. The 1.0 passes and the 0 is reported at
             // index 1.
             Room(d, 2)["MonsterWaves"][0]["MonsterTypes"][1]["MoveSpeedMultiplier"] = {1.0, 0};
             // The number needs 33 bits, so it must be refused and not cut down to some smaller
             // value that would look valid.
             Room(d, 2)["SpawnTimeIncreasePercentage"] = 5000000000LL;
         },
         {rooms + ": room \"Training_Room\": MonsterWaves: a room needs at least one wave",
          rooms + ": room \"Survival_1_Room\": DelayBetweenMonsterWaves: a delay cannot be "
                  "negative",
          rooms + ": room \"Survival_1_Room\": MonsterWaves[0].DelayBetweenMonsters: a delay "
                  "cannot be negative",
          rooms + ": room \"Survival_1_Room\": MonsterWaves[0].MonsterTypes[1]."
                  "MoveSpeedMultiplier[1]: speed multiplier 0 is not above 0",
          rooms + ": room \"Survival_1_Room\": SpawnTimeIncreasePercentage: 5000000000 does not "
                  "fit a 32-bit whole number"}},
        {"top of a table file",
         GameData::kRoomsFile,
         [](Json& d) { d = Json::array(); },
         {rooms + ": expected an object holding a \"Rooms\" list, found a list"}},
        {"table list of the wrong type",
         GameData::kLevelsFile,
         [](Json& d) { d["Levels"] = "none"; },
         {levels + ": Levels: expected a list, found a text"}},
        {"negative counts and a bad next level",
         GameData::kLevelsFile,
         [](Json& d) {
             Level(d, 0)["Index"] = -1;
             Level(d, 1)["TotalRooms"] = -2;
             // A level may have no successor, written as null, so the message names both accepted
             // forms.
             Level(d, 2)["NextLevel"] = 3;
             Level(d, 2)["LevelMode"] = "Story";
         },
         {levels + ": level \"Adventure_1\": Index: an unlock index cannot be negative",
          levels + ": level \"Survival_1\": TotalRooms: a room count cannot be negative",
          levels + ": level \"Training\": NextLevel: expected a level name or null, found a "
                   "whole number",
          levels + ": level \"Training\": LevelMode: unknown value \"Story\" (expected one of "
                   "Survival, Adventure)"}},
        {"scenery faults",
         GameData::kSceneryFile,
         [](Json& d) {
             // Faults are spread over three records, with two in Tomb, to show that checking goes
             // on both within a record and from one record to the next.
             d["Scenery"][0]["FogDensity"] = -0.1;
             d["Scenery"][1]["RoofMaterial"] = "stone";
             d["Scenery"][1].erase("LightsColor");
             d["Scenery"][2]["Dressing"] = "Lava";
         },
         {std::string(GameData::kSceneryFile) + ": scenery \"Crypt\": FogDensity: -0.1 is below 0",
          std::string(GameData::kSceneryFile) +
              ": scenery \"Tomb\": RoofMaterial: expected an object, found a text",
          std::string(GameData::kSceneryFile) + ": scenery \"Tomb\": LightsColor: missing",
          std::string(GameData::kSceneryFile) +
              ": scenery \"Catacomb\": Dressing: unknown value \"Lava\" (expected one of "
              "Torches, Water, Hieroglyphs, Bones, Crystals, Braziers)"}},
        {"inverted ranges",
         GameData::kMonsterDifficultyFile,
         [](Json& d) {
             // Both values pass the range check on their own, since 3 lies in 1-5 and maxLife 2
             // means a highest life of 1. So it is their order that is reported. The two speed
             // limits may be equal, but maxLife must be strictly above minLife because it is
             // exclusive.
             d["minLife"] = 3;
             d["maxLife"] = 2;
             d["minMoveSpeedMultiplier"] = 2.0;
             d["maxMoveSpeedMultiplier"] = 1.0;
             d["easy"] = 1.5;
         },
         {std::string(GameData::kMonsterDifficultyFile) +
              ": maxLife: maxLife 2 must be above minLife 3",
          std::string(GameData::kMonsterDifficultyFile) +
              ": maxMoveSpeedMultiplier: must not be below minMoveSpeedMultiplier",
          std::string(GameData::kMonsterDifficultyFile) +
              ": easy: expected a whole number, found a number with a fraction"}},
        {"layout measures",
         GameData::kLayoutFile,
         [](Json& d) {
             // The width of 320 is valid and serves the next line: a horizontal spacing of 300 is
             // less than one key width, so neighbouring keys would overlap. Both numbers are set
             // here, so that message does not depend on the shipped sizes.
             d["Battle"]["KeySize"] = {320, 0};
             d["Battle"]["KeySpacing"] = {300, 135};
             d["Battle"]["HeaderBottom"] = 1.2;
             d["Corridor"]["TorchSpacing"] = 0;
             d["Menu"]["CardSize"] = "wide";
             d["Menu"].erase("SliderRow");
             d["Menu"]["Gap"] = 4;
         },
         {std::string(GameData::kLayoutFile) + ": Battle: KeySize[1]: 0 must be above 0",
          std::string(GameData::kLayoutFile) +
              ": Battle: KeySpacing[0]: 300 is below the key width 320",
          std::string(GameData::kLayoutFile) + ": Battle: HeaderBottom: 1.2 is outside 0-1",
          std::string(GameData::kLayoutFile) + ": Corridor: TorchSpacing: 0 must be above 0",
          std::string(GameData::kLayoutFile) +
              ": Menu: CardSize: expected a list of two numbers (width, height), found a text",
          std::string(GameData::kLayoutFile) + ": Menu: SliderRow: missing",
          std::string(GameData::kLayoutFile) + ": Menu: Gap: unknown field"}},
        {"layout bands out of order",
         GameData::kLayoutFile,
         [](Json& d) {
             // Both edits are measured against the shipped QuestionRowBottom, which is left alone.
             // The messages hold as long as that value is at least 0.7 and below 0.85, so moving
             // this edge in the layout file can require new numbers here.
             d["Battle"]["KeyboardTop"] = 0.85;
             d["Battle"]["QuestionRowTop"] = 0.7;
             d.erase("Corridor");
         },
         {std::string(GameData::kLayoutFile) +
              ": Battle: QuestionRowTop: must be above QuestionRowBottom",
          std::string(GameData::kLayoutFile) +
              ": Battle: KeyboardTop: must not be above QuestionRowBottom",
          std::string(GameData::kLayoutFile) + ": Corridor: missing"}},
        {"level table rows",
         GameData::kSurvivalLevelsFile,
         [](Json& d) {
             d[0].erase("Name");
             d[1]["Stars"] = 3;
             // The bare 7 becomes the third entry. With no Id to go by, it is named by its
             // position counted from 1, as "row #3", while the rows before it are named by their
             // Ids 0 and 1. A room whose Id is unusable is likewise named by position, so index 3
             // becomes "room 4".
             d.insert(d.begin() + 2, 7);
         },
         {std::string(GameData::kSurvivalLevelsFile) + ": row 0: Name: missing",
          std::string(GameData::kSurvivalLevelsFile) + ": row 1: Stars: unknown field",
          std::string(GameData::kSurvivalLevelsFile) +
              ": row #3: expected an object, found a whole number"}},
        {"level without table row",
         GameData::kLevelsFile,
         [](Json& d) { Level(d, 0)["Id"] = 99; },
         {levels +
          ": level \"Adventure_1\": Id: no row with Id 99 in tables/adventure_levels.json"}},
    };
    for (const auto& c : cases) {
        // The framework calls this once per test, not once per row. Without the extra call the
        // edits would pile up and a line could come from an earlier row.
        SetUp();
        Edit(c.file, c.change);
        auto messages = Messages();
        for (const auto& expected : c.expected) {
            // Just the presence of the line is checked. Further problems caused by the same edit
            // are allowed, and the order does not matter.
            EXPECT_NE(std::find(messages.begin(), messages.end(), expected), messages.end())
                << c.name << ": missing\n  " << expected << "\nreported:\n"
                << Joined(messages);
        }
    }
}

// Three ways a file can fail before its records are looked at: it is gone, its text breaks off, or
// it is valid JSON with the wrong type at the top. A single load has to report all three. The
// checks look for part of a line, which leaves the rest of the parser's message open.
TEST_F(DataValidation, UnreadableFilesAreReported) {
    fs::remove(dir_ / fs::path(GameData::kSceneryFile));
    Write(GameData::kRoomsFile, "{ \"Rooms\": [ ");
    Write(GameData::kRankNamesFile, "42");
    auto messages = Messages();
    const std::string all = Joined(messages);
    EXPECT_NE(all.find("data/scenery.json: cannot open the file"), std::string::npos) << all;
    EXPECT_NE(all.find("data/rooms.json: not valid JSON"), std::string::npos) << all;
    EXPECT_NE(all.find("tables/rank_names.json: expected a list of records, found a whole number"),
              std::string::npos)
        << all;
}

TEST_F(DataValidation, ValidatorPrintsEveryProblemAndFails) {
    // Exactly two faults in two rooms, so the closing count of 2 can be checked as well as the
    // lines themselves. A further rule that objects to either edit would change that count.
    Edit(GameData::kRoomsFile, [](Json& d) {
        Room(d, 0)["MonsterWaves"][0]["MonsterTypes"][0]["MonsterLife"] = {9};
        Room(d, 1)["Bogus"] = true;
    });
    std::ostringstream out;
    EXPECT_EQ(DataValidator::Run(dir_, out), 1);
    const std::string text = out.str();
    EXPECT_NE(text.find("life 9 is outside 1-5"), std::string::npos) << text;
    EXPECT_NE(text.find("room \"Adventure_1_Room2\": Bogus: unknown field"), std::string::npos)
        << text;
    EXPECT_NE(text.find("2 problem(s) in the data assets"), std::string::npos) << text;
}

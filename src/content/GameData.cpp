/*
 * Reads the JSON assets of a folder into one GameData, or yields none if there was a single fault.
 * FileReader turns JSON nodes into typed values and adds each fault to a list shared by all
 * readers, so one run reports as much as it can. GameDataLoader reads the files in the order their
 * references need: scenery and rooms before levels, and the level tables before the check against
 * them. Records link to each other by raw pointers into objects the GameData owns. A static slot
 * holds the copy the program shares.
 */
#include "content/GameData.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace Korvane::Cryptsum {

namespace {

using Json = nlohmann::ordered_json;
using SumsLevel = MonstersData::SumsLevel;
using SumsType = MonstersData::SumsType;
using Abilities = MonstersData::Abilities;

// Words for what was found, used in the fault messages. Whole numbers and fractions are told apart
// because 3.0 counts as a fraction in JSON parsing and is refused where a whole number is needed.
std::string TypeName(const Json& node) {
    switch (node.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return "true/false";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return "a whole number";
        case Json::value_t::number_float:
            return "a number with a fraction";
        case Json::value_t::string:
            return "a text";
        case Json::value_t::array:
            return "a list";
        case Json::value_t::object:
            return "an object";
        default:
            return "an unreadable value";
    }
}

// An empty path stands for the top of the record, so no dot is put before the key: "" and "Id"
// give "Id", while "FloorMaterial" and "Color" give "FloorMaterial.Color".
std::string Join(std::string_view path, std::string_view key) {
    if (path.empty()) return std::string(key);
    return fmt::format("{}.{}", path, key);
}

// Counts from 0, like the JSON list. Together with Join it builds paths such as
// "MonsterWaves[2].MonsterTypes[0].SumType".
std::string Index(std::string_view path, std::size_t i) {
    return fmt::format("{}[{}]", path, i);
}

// Reads typed values out of one file, reporting each fault against the file, the
// record being read and the field path.
class FileReader {
  public:
    // The file name is used only in the reports. The problem list is held by reference, so it must
    // outlive the reader.
    FileReader(std::string file, std::vector<DataProblem>& problems)
        : file_(std::move(file)), problems_(problems) {}

    // Copied into each fault at the moment it is reported. The caller must set it before reading a
    // record, or the faults are put down to the previous one.
    std::string record;

    // Only records the fault and returns, so the caller decides whether to go on; loading is
    // refused later because the list is not empty.
    void Fail(std::string field, std::string message) {
        problems_.push_back(DataProblem{file_, record, std::move(field), std::move(message)});
    }
    void WrongType(const std::string& field, std::string_view expected, const Json& found) {
        Fail(field, fmt::format("expected {}, found {}", expected, TypeName(found)));
    }

    // Parses the file; nothing when it cannot be read or is not JSON.
    std::optional<Json> Parse(const std::filesystem::path& path, std::string* text = nullptr) {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            Fail("", "cannot open the file");
            return std::nullopt;
        }
        // The whole text is read first, since some callers keep it beside the parsed document.
        std::stringstream buffer;
        buffer << in.rdbuf();
        std::string content = buffer.str();
        try {
            Json parsed = Json::parse(content);
            // Moved out only after parsing has succeeded, as the parser reads from it. On a
            // failure the caller's text stays as it was.
            if (text != nullptr) *text = std::move(content);
            return parsed;
        } catch (const Json::parse_error& e) {
            Fail("", fmt::format("not valid JSON ({})", e.what()));
            return std::nullopt;
        }
    }

    // Reports keys outside the allowed list. Without this, a misspelt optional key would be
    // ignored and its default used with no sign of it; a new field must therefore be added to its
    // record's list as well.
    void CheckKeys(const Json& object, std::string_view path,
                   std::initializer_list<std::string_view> allowed) {
        for (const auto& [key, value] : object.items()) {
            if (std::find(allowed.begin(), allowed.end(), key) == allowed.end())
                Fail(Join(path, key), "unknown field");
        }
    }

    // The pointer leads into the document, so it is valid only as long as that document. A key
    // present with the value null is returned as a node and is not treated as absent, so the type
    // check of the caller then refuses it.
    const Json* Member(const Json& object, std::string_view path, const char* key, bool required) {
        auto it = object.find(key);
        if (it == object.end()) {
            if (required) Fail(Join(path, key), "missing");
            return nullptr;
        }
        return &*it;
    }

    // True means that `out` was written. On false it keeps its earlier value, normally the default
    // of the record, so callers test the result first and check the range only of a value that was
    // really read. An absent optional member gives false without a fault.
    bool Int(const Json& object, std::string_view path, const char* key, std::int32_t& out,
             bool required) {
        const Json* node = Member(object, path, key, required);
        return node != nullptr && IntValue(*node, Join(path, key), out);
    }
    bool IntValue(const Json& node, const std::string& field, std::int32_t& out) {
        if (!node.is_number_integer()) {
            WrongType(field, "a whole number", node);
            return false;
        }
        // Read into 64 bits so that the range can be tested before narrowing: 3000000000 is above
        // 2147483647 and is reported, where a direct cast would turn it into another number.
        const auto value = node.get<std::int64_t>();
        if (value < std::numeric_limits<std::int32_t>::min() ||
            value > std::numeric_limits<std::int32_t>::max()) {
            Fail(field, fmt::format("{} does not fit a 32-bit whole number", value));
            return false;
        }
        out = static_cast<std::int32_t>(value);
        return true;
    }

    bool Float(const Json& object, std::string_view path, const char* key, float& out,
               bool required) {
        const Json* node = Member(object, path, key, required);
        return node != nullptr && FloatValue(*node, Join(path, key), out);
    }
    // Whole numbers are accepted too, so 2 in the file reads as 2.0. Ranges are left to the
    // callers, because they differ from field to field.
    bool FloatValue(const Json& node, const std::string& field, float& out) {
        if (!node.is_number()) {
            WrongType(field, "a number", node);
            return false;
        }
        out = node.get<float>();
        return true;
    }

    bool Bool(const Json& object, std::string_view path, const char* key, bool& out,
              bool required) {
        const Json* node = Member(object, path, key, required);
        if (node == nullptr) return false;
        if (!node->is_boolean()) {
            WrongType(Join(path, key), "true or false", *node);
            return false;
        }
        out = node->get<bool>();
        return true;
    }

    bool Text(const Json& object, std::string_view path, const char* key, std::string& out,
              bool required) {
        const Json* node = Member(object, path, key, required);
        if (node == nullptr) return false;
        if (!node->is_string()) {
            WrongType(Join(path, key), "a text", *node);
            return false;
        }
        out = node->get<std::string>();
        return true;
    }

    // A list of texts; an absent member gives an empty list.
    bool TextList(const Json& object, std::string_view path, const char* key,
                  std::vector<std::string>& out, bool required) {
        const Json* node = Member(object, path, key, required);
        if (node == nullptr) return false;
        const std::string field = Join(path, key);
        if (!node->is_array()) {
            WrongType(field, "a list of texts", *node);
            return false;
        }
        // A wrong element is reported and skipped, so the ones after it are still checked in the
        // same run.
        for (std::size_t i = 0; i < node->size(); ++i) {
            const Json& element = (*node)[i];
            if (!element.is_string()) {
                WrongType(Index(field, i), "a text", element);
                continue;
            }
            out.push_back(element.get<std::string>());
        }
        // True says that the member was a list, not that each element was good.
        return true;
    }

    bool Color(const Json& object, std::string_view path, const char* key, Rgba& out,
               bool required) {
        const Json* node = Member(object, path, key, required);
        if (node == nullptr) return false;
        const std::string field = Join(path, key);
        // A list of the wrong length ends here, before the loop below reads the elements 0 to 3.
        if (!node->is_array() || node->size() != 4) {
            Fail(field, fmt::format("expected a list of four numbers (red, green, blue, alpha), "
                                    "found {}",
                                    TypeName(*node)));
            return false;
        }
        float parts[4] = {};
        bool ok = true;
        // All four parts are looked at even after a bad one, so a colour with two faults gets two
        // reports.
        for (std::size_t i = 0; i < 4; ++i) {
            const Json& element = (*node)[i];
            if (!element.is_number()) {
                WrongType(Index(field, i), "a number", element);
                ok = false;
                continue;
            }
            parts[i] = element.get<float>();
            if (parts[i] < 0.0f || parts[i] > 1.0f) {
                Fail(Index(field, i), fmt::format("{} is outside 0-1", parts[i]));
                ok = false;
            }
        }
        // Written as a whole or not at all: one bad part leaves the earlier colour unchanged
        // instead of mixing old and new parts.
        if (ok) out = Rgba{parts[0], parts[1], parts[2], parts[3]};
        return ok;
    }

    // The match is exact, including case. "zigzag" among the abilities fails with: unknown value
    // "zigzag" (expected one of None, ZigZag).
    template <class E>
    bool EnumValue(const Json& node, const std::string& field,
                   std::initializer_list<std::pair<std::string_view, E>> names, E& out) {
        if (!node.is_string()) {
            WrongType(field, "a name", node);
            return false;
        }
        const auto& text = node.get_ref<const std::string&>();
        // Collects the names passed over. By the time the loop ends without a match it holds the
        // full list for the message.
        std::string known;
        for (const auto& [name, value] : names) {
            if (text == name) {
                out = value;
                return true;
            }
            known += known.empty() ? "" : ", ";
            known += name;
        }
        Fail(field, fmt::format("unknown value \"{}\" (expected one of {})", text, known));
        return false;
    }

    // An absent member is no fault and leaves `out` empty. Unknown names are reported and left
    // out, while the good ones keep their order.
    template <class E>
    void EnumList(const Json& object, std::string_view path, const char* key,
                  std::initializer_list<std::pair<std::string_view, E>> names,
                  std::vector<E>& out) {
        const Json* node = Member(object, path, key, false);
        if (node == nullptr) return;
        const std::string field = Join(path, key);
        if (!node->is_array()) {
            WrongType(field, "a list", *node);
            return;
        }
        for (std::size_t i = 0; i < node->size(); ++i) {
            E value{};
            if (EnumValue((*node)[i], Index(field, i), names, value)) out.push_back(value);
        }
    }

    // The named list of records at the top of a table file.
    const Json* TopList(const Json& document, const char* key) {
        // A bare list at the top is refused: the file must be an object whose one key is the list,
        // such as {"Rooms": [...]}.
        if (!document.is_object()) {
            Fail("", fmt::format("expected an object holding a \"{}\" list, found {}", key,
                                 TypeName(document)));
            return nullptr;
        }
        // The key itself is the only one allowed, so a second list beside it is reported.
        CheckKeys(document, "", {key});
        const Json* list = Member(document, "", key, true);
        if (list != nullptr && !list->is_array()) {
            WrongType(key, "a list", *list);
            return nullptr;
        }
        return list;
    }

  private:
    std::string file_;
    // Shared by the readers of all files, so the faults stay in the order in which they were
    // found.
    std::vector<DataProblem>& problems_;
};

// The spellings the room file may use for a question's difficulty. A new enum value can be loaded
// only once it has a name here.
const std::initializer_list<std::pair<std::string_view, SumsLevel>> kLevelNames = {
    {"Level1", SumsLevel::Level1},  {"Level2", SumsLevel::Level2}, {"Level3", SumsLevel::Level3},
    {"Level4", SumsLevel::Level4},  {"Level5", SumsLevel::Level5}, {"Level6", SumsLevel::Level6},
    {"Level7", SumsLevel::Level7},  {"Level8", SumsLevel::Level8}, {"Level9", SumsLevel::Level9},
    {"Level10", SumsLevel::Level10}};
const std::initializer_list<std::pair<std::string_view, SumsType>> kTypeNames = {
    {"Sum", SumsType::Sum},
    {"Subtraction", SumsType::Subtraction},
    {"Division", SumsType::Division},
    {"Multiplication", SumsType::Multiplication},
    {"Exponential", SumsType::Exponential}};
const std::initializer_list<std::pair<std::string_view, Abilities>> kAbilityNames = {
    {"None", Abilities::None}, {"ZigZag", Abilities::ZigZag}};
// The spellings for a level's mode. The mode also decides which level table must hold the level's
// row.
const std::initializer_list<std::pair<std::string_view, LevelSettingsData::Mode>> kModeNames = {
    {"Survival", LevelSettingsData::Mode::Survival},
    {"Adventure", LevelSettingsData::Mode::Adventure}};

// Both ends are allowed. The limits apply to the lives listed in a room's waves as well as to the
// range in the monster difficulty file.
constexpr std::int32_t kMinLife = 1;
constexpr std::int32_t kMaxLife = 5;

// Names a record for the reports by its id if it has a usable one, and otherwise by its place
// counted from 1: a text id gives room "Crypt", a numeric one row 7, and a third record without an
// id room #3.
std::string RecordName(std::string_view kind, const Json& object, const char* idKey,
                       std::size_t index) {
    // The record may not be an object at all, as it is named before its type is checked. It then
    // takes end() and falls through to the numbered form.
    auto it = object.is_object() ? object.find(idKey) : object.end();
    if (it != object.end() && it->is_string())
        return fmt::format("{} \"{}\"", kind, it->get<std::string>());
    if (it != object.end() && it->is_number_integer())
        return fmt::format("{} {}", kind, it->get<std::int64_t>());
    return fmt::format("{} #{}", kind, index + 1);
}

}  // namespace

// Builds a GameData from an assets folder, collecting every problem on the way.
class GameDataLoader {
  public:
    // Each loader starts with its own empty GameData. The list given must be empty too, because
    // Run takes any entry in it as a failure.
    GameDataLoader(std::filesystem::path dir, std::vector<DataProblem>& problems)
        : dir_(std::move(dir)), problems_(problems), data_(std::make_unique<GameData>()) {}

    // Can give its result only once, since the data is moved out at the end. A file that fails
    // does not stop the others, so one run covers them all.
    std::unique_ptr<GameData> Run() {
        LoadScenery();
        LoadRooms();
        // Scenery and rooms must be loaded by now: levels look both up by name, and the check of
        // the room chains follows the links that LoadRooms has set.
        LoadLevels();
        LoadOutlineColors();
        LoadMonsterDifficulty();
        LoadLayout();
        // The raw text is what is kept of this table; its rows are only checked, hence the null
        // row list.
        data_->rankNamesText_ = LoadTable(GameData::kRankNamesFile, false, nullptr);
        data_->survivalLevelsText_ =
            LoadTable(GameData::kSurvivalLevelsFile, true, &data_->survivalLevels_);
        data_->adventureLevelsText_ =
            LoadTable(GameData::kAdventureLevelsFile, true, &data_->adventureLevels_);
        // Needs the levels and both level tables, so it comes after them.
        CheckLevelsAgainstTables();
        // All or nothing: the records may be half filled or lack links after a fault, and this
        // keeps such a set from reaching a caller.
        if (!problems_.empty()) return nullptr;
        return std::move(data_);
    }

  private:
    std::optional<Json> Open(FileReader& reader, std::string_view file,
                             std::string* text = nullptr) {
        return reader.Parse(dir_ / std::filesystem::path(file), text);
    }

    void LoadScenery() {
        FileReader reader(std::string(GameData::kSceneryFile), problems_);
        auto document = Open(reader, GameData::kSceneryFile);
        if (!document) return;
        const Json* list = reader.TopList(*document, "Scenery");
        if (list == nullptr) return;
        // Ids seen so far in this file, for finding duplicates.
        std::set<std::string> seen;
        for (std::size_t i = 0; i < list->size(); ++i) {
            const Json& object = (*list)[i];
            // Set before the type check, so that a record that is not an object is still reported
            // with its number.
            reader.record = RecordName("scenery", object, "Id", i);
            if (!object.is_object()) {
                reader.WrongType("", "an object", object);
                continue;
            }
            auto scenery = std::make_unique<SceneryData>();
            reader.CheckKeys(object, "",
                             {"Id", "FloorMaterial", "RoofMaterial", "WallsMaterial", "LightsColor",
                              "FogColor", "FogDensity", "Dressing", "AccentColor"});
            // An Id is entered only if it was read. Two records that both lack one are reported as
            // missing, not as duplicates of each other.
            if (reader.Text(object, "", "Id", scenery->name, true) &&
                !seen.insert(scenery->name).second) {
                reader.Fail("Id", fmt::format("duplicate Id \"{}\"", scenery->name));
            }
            ReadMaterial(reader, object, "FloorMaterial", scenery->FloorMaterial);
            ReadMaterial(reader, object, "RoofMaterial", scenery->RoofMaterial);
            ReadMaterial(reader, object, "WallsMaterial", scenery->WallsMaterial);
            reader.Color(object, "", "LightsColor", scenery->LightsColor, true);
            reader.Color(object, "", "FogColor", scenery->FogColor, false);
            // The fog fields are optional, and the sign is checked only when a value was read; 0
            // is allowed.
            if (reader.Float(object, "", "FogDensity", scenery->FogDensity, false) &&
                scenery->FogDensity < 0.0f) {
                reader.Fail("FogDensity", fmt::format("{} is below 0", scenery->FogDensity));
            }
            if (const Json* dressing = reader.Member(object, "", "Dressing", false)) {
                using D = SceneryData::Dressing;
                // An unknown name is reported and leaves the record's default dressing in place.
                reader.EnumValue<D>(*dressing, "Dressing",
                                    {{"Torches", D::Torches},
                                     {"Water", D::Water},
                                     {"Hieroglyphs", D::Hieroglyphs},
                                     {"Bones", D::Bones},
                                     {"Crystals", D::Crystals},
                                     {"Braziers", D::Braziers}},
                                    scenery->dressing);
            }
            reader.Color(object, "", "AccentColor", scenery->AccentColor, false);
            // Stored even when some of its fields were faulty. A level that names it can then
            // still find it and does not add a second, misleading fault.
            data_->sceneries_.push_back(std::move(scenery));
        }
    }

    // The key is passed on as the path, so a bad part of a colour is reported as
    // "FloorMaterial.Color[2]". The colour is required and the texture is optional.
    void ReadMaterial(FileReader& reader, const Json& object, const char* key,
                      SceneryData::Material& out) {
        const Json* node = reader.Member(object, "", key, true);
        if (node == nullptr) return;
        if (!node->is_object()) {
            reader.WrongType(key, "an object", *node);
            return;
        }
        reader.CheckKeys(*node, key, {"Color", "Texture"});
        reader.Color(*node, key, "Color", out.Color, true);
        reader.Text(*node, key, "Texture", out.Texture, false);
    }

    void LoadRooms() {
        FileReader reader(std::string(GameData::kRoomsFile), problems_);
        auto document = Open(reader, GameData::kRoomsFile);
        if (!document) return;
        const Json* list = reader.TopList(*document, "Rooms");
        if (list == nullptr) return;
        std::set<std::string> seen;
        // Pairs each room with its place in the JSON list. The two orders can differ: if element 1
        // is not an object, the room from element 2 becomes the second one in rooms_.
        std::vector<std::pair<std::size_t, RoomData*>> withLinks;
        for (std::size_t i = 0; i < list->size(); ++i) {
            const Json& object = (*list)[i];
            reader.record = RecordName("room", object, "Id", i);
            if (!object.is_object()) {
                reader.WrongType("", "an object", object);
                continue;
            }
            auto room = std::make_unique<RoomData>();
            reader.CheckKeys(
                object, "",
                {"Id", "IsTraining", "DelayBetweenMonsterWaves", "SpawnTimeIncreasePercentage",
                 "MonsterSpeedIncreasePercentage", "MonsterWaves", "NextRoom"});
            if (reader.Text(object, "", "Id", room->name, true) && !seen.insert(room->name).second)
                reader.Fail("Id", fmt::format("duplicate Id \"{}\"", room->name));
            reader.Bool(object, "", "IsTraining", room->IsTraining, false);
            // The sign is tested only after a successful read, so a missing delay gives one fault
            // and not two. A delay of 0 is allowed.
            if (reader.Float(object, "", "DelayBetweenMonsterWaves", room->DelayBetweenMonsterWaves,
                             true) &&
                room->DelayBetweenMonsterWaves < 0.0f) {
                reader.Fail("DelayBetweenMonsterWaves", "a delay cannot be negative");
            }
            reader.Int(object, "", "SpawnTimeIncreasePercentage", room->SpawnTimeIncreasePercentage,
                       false);
            reader.Int(object, "", "MonsterSpeedIncreasePercentage",
                       room->MonsterSpeedIncreasePercentage, false);
            ReadWaves(reader, object, *room);
            // The pointer stays good after the move below and while rooms_ grows, since the vector
            // moves the owning pointers and not the rooms.
            withLinks.emplace_back(i, room.get());
            data_->rooms_.push_back(std::move(room));
        }
        // Links are resolved once every room exists, so a room may point forward.
        for (auto [i, room] : withLinks) {
            const Json& object = (*list)[i];
            // The reader still carries the name of the last room of the first pass, so it is set
            // again for each room here.
            reader.record = RecordName("room", object, "Id", i);
            std::vector<std::string> next;
            reader.TextList(object, "", "NextRoom", next, false);
            for (std::size_t k = 0; k < next.size(); ++k) {
                // A room may name itself or an earlier one, so the links can form a loop. Code
                // that follows them needs a limit, as CheckRoomChains has.
                RoomData* target = data_->FindRoom(next[k]);
                if (target == nullptr) {
                    reader.Fail(Index("NextRoom", k),
                                fmt::format("no room has the Id \"{}\"", next[k]));
                    continue;
                }
                room->NextRoom.push_back(target);
            }
        }
    }

    // Waves keep the order of the file. One that is not an object is reported and left out, while
    // a wave with faulty fields is still added.
    void ReadWaves(FileReader& reader, const Json& object, RoomData& room) {
        const Json* waves = reader.Member(object, "", "MonsterWaves", true);
        if (waves == nullptr) return;
        if (!waves->is_array()) {
            reader.WrongType("MonsterWaves", "a list", *waves);
            return;
        }
        // Reports and carries on: the loop below simply has nothing to do.
        if (waves->empty()) reader.Fail("MonsterWaves", "a room needs at least one wave");
        for (std::size_t w = 0; w < waves->size(); ++w) {
            // Full path of the wave within its room, passed down so that nested faults show where
            // they are.
            const std::string path = Index("MonsterWaves", w);
            const Json& node = (*waves)[w];
            if (!node.is_object()) {
                reader.WrongType(path, "an object", node);
                continue;
            }
            MonsterWave wave;
            reader.CheckKeys(node, path,
                             {"DelayBetweenMonsters", "WaveTotalMonsterDifficulty",
                              "MaxMonsterDifficulty", "MonsterTypes"});
            if (reader.Float(node, path, "DelayBetweenMonsters", wave.DelayBetweenMonsters, true) &&
                wave.DelayBetweenMonsters < 0.0f) {
                reader.Fail(Join(path, "DelayBetweenMonsters"), "a delay cannot be negative");
            }
            // These two difficulty figures are read without a range check, so code that uses them
            // cannot count on their sign.
            reader.Float(node, path, "WaveTotalMonsterDifficulty", wave.WaveTotalMonsterDifficulty,
                         true);
            reader.Float(node, path, "MaxMonsterDifficulty", wave.MaxMonsterDifficulty, true);
            ReadKinds(reader, node, path, wave);
            room.MonsterWaves.push_back(std::move(wave));
        }
    }

    void ReadKinds(FileReader& reader, const Json& node, const std::string& path,
                   MonsterWave& wave) {
        const std::string field = Join(path, "MonsterTypes");
        const Json* kinds = reader.Member(node, path, "MonsterTypes", false);
        // A missing list and an empty one get the same message. The member is therefore read as
        // optional; asking for it as required would add a second report.
        if (kinds == nullptr || (kinds->is_array() && kinds->empty())) {
            reader.Fail(field, "a wave needs at least one monster kind");
            return;
        }
        if (!kinds->is_array()) {
            reader.WrongType(field, "a list", *kinds);
            return;
        }
        for (std::size_t k = 0; k < kinds->size(); ++k) {
            const std::string kindPath = Index(field, k);
            const Json& kindNode = (*kinds)[k];
            if (!kindNode.is_object()) {
                reader.WrongType(kindPath, "an object", kindNode);
                continue;
            }
            MonsterType kind;
            reader.CheckKeys(kindNode, kindPath,
                             {"MonsterLife", "MoveSpeedMultiplier", "SumType", "SumDifficulty",
                              "MonsterAbility"});
            // Optional, and an absent or empty list leaves the kind without lives of its own. Code
            // that picks from it must be ready for that.
            if (const Json* lives = reader.Member(kindNode, kindPath, "MonsterLife", false)) {
                const std::string lifePath = Join(kindPath, "MonsterLife");
                if (!lives->is_array()) {
                    reader.WrongType(lifePath, "a list", *lives);
                } else {
                    for (std::size_t i = 0; i < lives->size(); ++i) {
                        std::int32_t life = 0;
                        // IntValue has already reported a value of the wrong type, so it is
                        // skipped without another message.
                        if (!reader.IntValue((*lives)[i], Index(lifePath, i), life)) continue;
                        // Only lives within the limits are kept: [2, 7] stores 2 and reports
                        // element 1 as outside 1-5.
                        if (life < kMinLife || life > kMaxLife) {
                            reader.Fail(Index(lifePath, i), fmt::format("life {} is outside {}-{}",
                                                                        life, kMinLife, kMaxLife));
                            continue;
                        }
                        kind.MonsterLife.push_back(life);
                    }
                }
            }
            if (const Json* speeds =
                    reader.Member(kindNode, kindPath, "MoveSpeedMultiplier", false)) {
                const std::string speedPath = Join(kindPath, "MoveSpeedMultiplier");
                if (!speeds->is_array()) {
                    reader.WrongType(speedPath, "a list", *speeds);
                } else {
                    for (std::size_t i = 0; i < speeds->size(); ++i) {
                        float speed = 0.0f;
                        if (!reader.FloatValue((*speeds)[i], Index(speedPath, i), speed)) continue;
                        // Zero is refused along with negative values, unlike the delays, for which
                        // 0 is accepted.
                        if (speed <= 0.0f) {
                            reader.Fail(Index(speedPath, i),
                                        fmt::format("speed multiplier {} is not above 0", speed));
                            continue;
                        }
                        kind.MoveSpeedMultiplier.push_back(speed);
                    }
                }
            }
            // These lists may also be absent. The names come from the tables above, and the order
            // and any repeats in the file are kept.
            reader.EnumList(kindNode, kindPath, "SumType", kTypeNames, kind.SumType);
            reader.EnumList(kindNode, kindPath, "SumDifficulty", kLevelNames, kind.SumDifficulty);
            reader.EnumList(kindNode, kindPath, "MonsterAbility", kAbilityNames,
                            kind.MonsterAbility);
            wave.MonsterTypes.push_back(std::move(kind));
        }
    }

    // Works in two passes, like the rooms: the first builds each level and links its scenery and
    // first rooms, and the second links NextLevel, which may name a level further down the file.
    void LoadLevels() {
        FileReader reader(std::string(GameData::kLevelsFile), problems_);
        auto document = Open(reader, GameData::kLevelsFile);
        if (!document) return;
        const Json* list = reader.TopList(*document, "Levels");
        if (list == nullptr) return;
        std::set<std::string> names;
        // Ids have to be unique within a mode only, so Survival 1 and Adventure 1 can exist side
        // by side. The stored name is that of the level that took the Id first, for the message.
        std::map<std::pair<LevelSettingsData::Mode, std::int32_t>, std::string> ids;
        std::vector<std::pair<std::size_t, LevelSettingsData*>> created;
        for (std::size_t i = 0; i < list->size(); ++i) {
            const Json& object = (*list)[i];
            reader.record = RecordName("level", object, "Name", i);
            if (!object.is_object()) {
                reader.WrongType("", "an object", object);
                continue;
            }
            auto level = std::make_unique<LevelSettingsData>();
            reader.CheckKeys(object, "",
                             {"Name", "LevelMode", "Id", "Locked", "Index", "TotalRooms", "Scenery",
                              "FirstRoom", "NextLevel", "Stars"});
            if (reader.Text(object, "", "Name", level->name, true) &&
                !names.insert(level->name).second) {
                reader.Fail("Name", fmt::format("duplicate Name \"{}\"", level->name));
            }
            // Stays false if the mode is missing or unknown. The Id is then not compared, since
            // the default mode could make it look like a duplicate.
            bool modeOk = false;
            if (const Json* mode = reader.Member(object, "", "LevelMode", true))
                modeOk = reader.EnumValue(*mode, "LevelMode", kModeNames, level->LevelMode);
            if (reader.Int(object, "", "Id", level->Id, true) && modeOk) {
                // Does not replace an existing entry, so on a clash `it` leads to the earlier
                // level, whose name the message quotes.
                auto [it, inserted] =
                    ids.emplace(std::pair{level->LevelMode, level->Id}, level->name);
                if (!inserted) {
                    reader.Fail("Id", fmt::format("duplicate {} Id {} (also used by \"{}\")",
                                                  LevelSettingsData::ModeName(level->LevelMode),
                                                  level->Id, it->second));
                }
            }
            reader.Bool(object, "", "Locked", level->Locked, false);
            // Absent keeps the default and is not checked; a value that was read must be 0 or
            // more.
            if (reader.Int(object, "", "Index", level->Index, false) && level->Index < 0)
                reader.Fail("Index", "an unlock index cannot be negative");
            if (reader.Int(object, "", "TotalRooms", level->TotalRooms, false) &&
                level->TotalRooms < 0) {
                reader.Fail("TotalRooms", "a room count cannot be negative");
            }
            reader.Int(object, "", "Stars", level->Stars, false);
            std::string scenery;
            if (reader.Text(object, "", "Scenery", scenery, true)) {
                // A pointer into the data's own scenery list, not a copy: levels with the same
                // scenery share one object.
                level->sceneryData = data_->FindScenery(scenery);
                if (level->sceneryData == nullptr)
                    reader.Fail("Scenery", fmt::format("no scenery has the Id \"{}\"", scenery));
            }
            std::vector<std::string> rooms;
            // Reports an empty list. A missing one was already reported by TextList, which then
            // returns false.
            if (reader.TextList(object, "", "FirstRoom", rooms, true) && rooms.empty())
                reader.Fail("FirstRoom", "a level needs at least one first room");
            for (std::size_t k = 0; k < rooms.size(); ++k) {
                RoomData* room = data_->FindRoom(rooms[k]);
                if (room == nullptr) {
                    reader.Fail(Index("FirstRoom", k),
                                fmt::format("no room has the Id \"{}\"", rooms[k]));
                    continue;
                }
                // Several first rooms may be listed, and each of them starts a chain of its own
                // that is checked below.
                level->FirstRoom.push_back(room);
            }
            created.emplace_back(i, level.get());
            data_->levels_.push_back(std::move(level));
        }
        // Uses the stored list index, because levels that were skipped shift the positions in
        // levels_.
        for (auto [i, level] : created) {
            const Json& object = (*list)[i];
            reader.record = RecordName("level", object, "Name", i);
            const Json* next = reader.Member(object, "", "NextLevel", false);
            // Both an absent NextLevel and an explicit null mean that no level follows, so the
            // pointer stays null.
            if (next != nullptr && !next->is_null()) {
                if (!next->is_string()) {
                    reader.WrongType("NextLevel", "a level name or null", *next);
                } else {
                    level->NextLevel = data_->FindLevel(next->get<std::string>());
                    if (level->NextLevel == nullptr) {
                        reader.Fail("NextLevel", fmt::format("no level has the Name \"{}\"",
                                                             next->get<std::string>()));
                    }
                }
            }
            // Can run here because all the room links were set by LoadRooms before the levels were
            // read.
            CheckRoomChains(reader, *level);
        }
    }

    // From every first room, the NextRoom chain must hold TotalRooms further rooms.
    void CheckRoomChains(FileReader& reader, const LevelSettingsData& level) {
        // With TotalRooms 3 and a chain A, B, C, the walk from A stops at C with 2 rooms after it
        // and is reported. With TotalRooms 2 the same chain passes.
        for (std::size_t k = 0; k < level.FirstRoom.size(); ++k) {
            const RoomData* room = level.FirstRoom[k];
            std::int32_t following = 0;
            // The count also ends the walk when rooms link in a circle: a room that leads to
            // itself satisfies any TotalRooms.
            while (following < level.TotalRooms && !room->NextRoom.empty()) {
                // Only the first link of each room is followed, so the other branches are not
                // measured.
                room = room->NextRoom.front();
                ++following;
            }
            if (following < level.TotalRooms) {
                reader.Fail(Index("FirstRoom", k),
                            fmt::format("the NextRoom chain from \"{}\" has {} room(s) after it, "
                                        "TotalRooms needs {}",
                                        level.FirstRoom[k]->name, following, level.TotalRooms));
            }
        }
    }

    void LoadOutlineColors() {
        FileReader reader(std::string(GameData::kOutlineColorsFile), problems_);
        auto document = Open(reader, GameData::kOutlineColorsFile);
        if (!document) return;
        if (!document->is_object()) {
            reader.WrongType("", "an object", *document);
            return;
        }
        OutlineColorsData& c = data_->outlineColors_;
        // Ties each key to the member it fills, so that one loop can read them all. The pointers
        // lead into the data being built, and the default is overwritten in place.
        const std::pair<const char*, Rgba*> fields[] = {
            {"sumOutlineColor", &c.sumOutlineColor},
            {"sumOutlineDisabledColor", &c.sumOutlineDisabledColor},
            {"subtractionOutlineColor", &c.subtractionOutlineColor},
            {"subtractionOutlineDisabledColor", &c.subtractionOutlineDisabledColor},
            {"divisionOutlineColor", &c.divisionOutlineColor},
            {"divisionOutlineDisabledColor", &c.divisionOutlineDisabledColor},
            {"multiplicationOutlineColor", &c.multiplicationOutlineColor},
            {"multiplicationOutlineDisabledColor", &c.multiplicationOutlineDisabledColor},
            {"exponentialOutlineColor", &c.exponentialOutlineColor},
            {"exponentialOutlineDisabledColor", &c.exponentialOutlineDisabledColor}};
        // Must name the same keys as the table above: a colour added only there would be read and
        // yet reported as unknown.
        reader.CheckKeys(*document, "",
                         {"sumOutlineColor", "sumOutlineDisabledColor", "subtractionOutlineColor",
                          "subtractionOutlineDisabledColor", "divisionOutlineColor",
                          "divisionOutlineDisabledColor", "multiplicationOutlineColor",
                          "multiplicationOutlineDisabledColor", "exponentialOutlineColor",
                          "exponentialOutlineDisabledColor"});
        for (const auto& [key, target] : fields) reader.Color(*document, "", key, *target, true);
    }

    void LoadMonsterDifficulty() {
        FileReader reader(std::string(GameData::kMonsterDifficultyFile), problems_);
        auto document = Open(reader, GameData::kMonsterDifficultyFile);
        if (!document) return;
        if (!document->is_object()) {
            reader.WrongType("", "an object", *document);
            return;
        }
        const Json& o = *document;
        MonsterDifficultyData& d = data_->monsterDifficulty_;
        reader.CheckKeys(o, "",
                         {"monsterTemplate", "minLife", "maxLife", "moveSpeed",
                          "zigzagMoveSpeedMultiplier", "minMoveSpeedMultiplier",
                          "maxMoveSpeedMultiplier", "sum", "subtraction", "multiplication",
                          "division", "exponential", "easy", "medium", "hard", "none", "zigZag"});
        reader.Text(o, "", "monsterTemplate", d.monsterTemplate, true);
        // The results are kept so that the checks below judge only values from the file. A missing
        // minLife is reported once, and its default is not tested against maxLife.
        const bool minOk = reader.Int(o, "", "minLife", d.minLife, true);
        const bool maxOk = reader.Int(o, "", "maxLife", d.maxLife, true);
        if (minOk && (d.minLife < kMinLife || d.minLife > kMaxLife))
            reader.Fail("minLife",
                        fmt::format("life {} is outside {}-{}", d.minLife, kMinLife, kMaxLife));
        // maxLife is excluded from the draw, so the largest life drawn is maxLife - 1.
        if (maxOk && (d.maxLife - 1 < kMinLife || d.maxLife - 1 > kMaxLife))
            reader.Fail("maxLife", fmt::format("life {} (maxLife - 1) is outside {}-{}",
                                               d.maxLife - 1, kMinLife, kMaxLife));
        // Equal bounds are refused because nothing would be left to draw: 3 and 3 is empty, while
        // 3 and 4 always gives 3. The widest range allowed is 1 and 6, for lives 1 to 5.
        if (minOk && maxOk && d.minLife >= d.maxLife)
            reader.Fail("maxLife",
                        fmt::format("maxLife {} must be above minLife {}", d.maxLife, d.minLife));
        reader.Float(o, "", "moveSpeed", d.moveSpeed, true);
        reader.Float(o, "", "zigzagMoveSpeedMultiplier", d.zigzagMoveSpeedMultiplier, true);
        const bool lowOk =
            reader.Float(o, "", "minMoveSpeedMultiplier", d.minMoveSpeedMultiplier, true);
        const bool highOk =
            reader.Float(o, "", "maxMoveSpeedMultiplier", d.maxMoveSpeedMultiplier, true);
        // Equal multipliers are accepted here, unlike equal lives, so a fixed speed can be given
        // as the same number twice.
        if (lowOk && highOk && d.minMoveSpeedMultiplier > d.maxMoveSpeedMultiplier)
            reader.Fail("maxMoveSpeedMultiplier", "must not be below minMoveSpeedMultiplier");
        reader.Float(o, "", "sum", d.sum, true);
        reader.Float(o, "", "subtraction", d.subtraction, true);
        reader.Float(o, "", "multiplication", d.multiplication, true);
        reader.Float(o, "", "division", d.division, true);
        reader.Float(o, "", "exponential", d.exponential, true);
        reader.Int(o, "", "easy", d.easy, true);
        reader.Int(o, "", "medium", d.medium, true);
        reader.Int(o, "", "hard", d.hard, true);
        reader.Float(o, "", "none", d.none, true);
        reader.Float(o, "", "zigZag", d.zigZag, true);
    }

    // One section of the layout file: an object whose fields are all required.
    const Json* LayoutSection(FileReader& reader, const Json& document, const char* key,
                              std::initializer_list<std::string_view> fields) {
        // Cleared first, so that a missing section is reported against the file and not against
        // the section read before it.
        reader.record = "";
        const Json* section = reader.Member(document, "", key, true);
        if (section == nullptr) return nullptr;
        // From here on the section's name is the record and the field paths start inside it, which
        // is why the calls below pass an empty path.
        reader.record = key;
        if (!section->is_object()) {
            reader.WrongType("", "an object", *section);
            return nullptr;
        }
        reader.CheckKeys(*section, "", fields);
        return section;
    }

    // A measure that must be above `min` (or at least `min` when `orEqual`).
    void Measure(FileReader& reader, const Json& section, const char* key, float& out, float min,
                 bool orEqual) {
        // A failed read is already reported, and the default left in `out` is not judged.
        if (!reader.Float(section, "", key, out, true)) return;
        // With min 0, a value of 0 passes when `orEqual` is set and fails when it is not: Margin
        // may be 0, TorchSpacing may not.
        if (orEqual ? out < min : out <= min)
            reader.Fail(key,
                        fmt::format("{} must be {} {}", out, orEqual ? "at least" : "above", min));
    }

    // A fraction of the screen's height, 0-1.
    void Fraction(FileReader& reader, const Json& section, const char* key, float& out) {
        if (reader.Float(section, "", key, out, true) && (out < 0.0f || out > 1.0f))
            reader.Fail(key, fmt::format("{} is outside 0-1", out));
    }

    // A size: a list of two numbers (width, height), each above 0.
    void Size(FileReader& reader, const Json& section, const char* key, LayoutData::Size& out) {
        const Json* node = reader.Member(section, "", key, true);
        if (node == nullptr) return;
        if (!node->is_array() || node->size() != 2) {
            reader.Fail(key, fmt::format("expected a list of two numbers (width, height), found {}",
                                         TypeName(*node)));
            return;
        }
        // The numbers go straight into `out`, width first. A value that is too small is therefore
        // stored as well as reported.
        float* parts[2] = {&out.x, &out.y};
        for (std::size_t i = 0; i < 2; ++i) {
            const std::string field = Index(key, i);
            if (reader.FloatValue((*node)[i], field, *parts[i]) && *parts[i] <= 0.0f)
                reader.Fail(field, fmt::format("{} must be above 0", *parts[i]));
        }
    }

    void LoadLayout() {
        FileReader reader(std::string(GameData::kLayoutFile), problems_);
        auto document = Open(reader, GameData::kLayoutFile);
        if (!document) return;
        if (!document->is_object()) {
            reader.WrongType("", "an object", *document);
            return;
        }
        // The three sections are all required, since LayoutSection reports one that is missing. A
        // null result just skips that section, and the others are still read.
        reader.CheckKeys(*document, "", {"Battle", "Corridor", "Menu"});
        LayoutData& layout = data_->layout_;
        if (const Json* s = LayoutSection(
                reader, *document, "Battle",
                {"Margin", "HeaderBottom", "QuestionRowBottom", "QuestionRowTop", "QuestionSpacing",
                 "QuestionCardSize", "KeyboardTop", "KeySize", "KeySpacing"}))
            LoadBattleLayout(reader, *s, layout.battle);
        if (const Json* s =
                LayoutSection(reader, *document, "Corridor",
                              {"EndWallZ", "FirstTorchZ", "TorchSpacing", "MaxFogDensity"})) {
            LayoutData::CorridorLayout& c = layout.corridor;
            const bool endOk = reader.Float(*s, "", "EndWallZ", c.EndWallZ, true);
            const bool firstOk = reader.Float(*s, "", "FirstTorchZ", c.FirstTorchZ, true);
            // The first torch must stand strictly before the end wall. The two are compared only
            // if both were read, so a default never takes part.
            if (endOk && firstOk && c.FirstTorchZ >= c.EndWallZ)
                reader.Fail("FirstTorchZ", fmt::format("{} must be before EndWallZ {}",
                                                       c.FirstTorchZ, c.EndWallZ));
            Measure(reader, *s, "TorchSpacing", c.TorchSpacing, 0.0f, false);
            Measure(reader, *s, "MaxFogDensity", c.MaxFogDensity, 0.0f, false);
        }
        if (const Json* s = LayoutSection(reader, *document, "Menu",
                                          {"CardStep", "FirstCard", "CardSize", "SliderRow"})) {
            LayoutData::MenuLayout& m = layout.menu;
            Measure(reader, *s, "CardStep", m.CardStep, 0.0f, false);
            // The first card may sit at 0, whereas the other menu measures must be above it.
            Measure(reader, *s, "FirstCard", m.FirstCard, 0.0f, true);
            Size(reader, *s, "CardSize", m.CardSize);
            Measure(reader, *s, "SliderRow", m.SliderRow, 0.0f, false);
        }
    }

    // First checks each value by itself and then how the values fit together. KeyboardTop 0.4,
    // QuestionRowBottom 0.45, QuestionRowTop 0.6 and HeaderBottom 0.9 would pass.
    void LoadBattleLayout(FileReader& reader, const Json& s, LayoutData::BattleLayout& b) {
        Measure(reader, s, "Margin", b.Margin, 0.0f, true);
        Fraction(reader, s, "HeaderBottom", b.HeaderBottom);
        Fraction(reader, s, "QuestionRowBottom", b.QuestionRowBottom);
        Fraction(reader, s, "QuestionRowTop", b.QuestionRowTop);
        Fraction(reader, s, "KeyboardTop", b.KeyboardTop);
        // The bands stack up the screen: keyboard, question row, header.
        if (b.QuestionRowBottom >= b.QuestionRowTop)
            reader.Fail("QuestionRowTop", "must be above QuestionRowBottom");
        // Bands may touch: only a question row that reaches above the header's lower edge is a
        // fault.
        if (b.QuestionRowTop > b.HeaderBottom)
            reader.Fail("QuestionRowTop", "must not be above HeaderBottom");
        if (b.KeyboardTop > b.QuestionRowBottom)
            reader.Fail("KeyboardTop", "must not be above QuestionRowBottom");
        Measure(reader, s, "QuestionSpacing", b.QuestionSpacing, 0.0f, true);
        Size(reader, s, "QuestionCardSize", b.QuestionCardSize);
        Size(reader, s, "KeySize", b.KeySize);
        // Spacing is the step from one key to the next and includes the key itself, as the checks
        // below show: keys 100 wide need a step of 100 or more, and 90 would overlap by 10.
        Size(reader, s, "KeySpacing", b.KeySpacing);
        // Neighbouring keys must not overlap.
        if (b.KeySpacing.x < b.KeySize.x)
            reader.Fail("KeySpacing[0]",
                        fmt::format("{} is below the key width {}", b.KeySpacing.x, b.KeySize.x));
        if (b.KeySpacing.y < b.KeySize.y)
            reader.Fail("KeySpacing[1]",
                        fmt::format("{} is below the key height {}", b.KeySpacing.y, b.KeySize.y));
    }

    // A shipped text table: a JSON list of records (an object's values also count).
    std::string LoadTable(std::string_view file, bool levelTable, std::vector<LevelData>* rows) {
        FileReader reader(std::string(file), problems_);
        // Stays empty when the file cannot be opened or parsed. Otherwise it holds the file's
        // exact text, also when rows are faulty.
        std::string text;
        auto document = Open(reader, file, &text);
        if (!document) return text;
        if (!document->is_array() && !document->is_object()) {
            reader.WrongType("", "a list of records", *document);
            return text;
        }
        std::set<std::int32_t> seen;
        std::size_t i = 0;
        for (const auto& row : *document) {
            // Counts each row, including those skipped below, so the number in the report matches
            // the place in the file.
            reader.record = RecordName("row", row, "Id", i++);
            if (!row.is_object()) {
                reader.WrongType("", "an object", row);
                continue;
            }
            // Also takes the scores in turn, as they are only checked for type here. The real Id
            // is read last and overwrites them.
            std::int32_t id = 0;
            if (levelTable) {
                reader.CheckKeys(row, "",
                                 {"Id", "Status", "Name", "Description", "Mode", "TwoStarsScore",
                                  "ThreeStarsScore", "FourStarsScore", "FiveStarsScore"});
                // Takes each text only so that its type can be checked; the stored row is filled
                // by LevelData::Set further down.
                std::string textValue;
                reader.Text(row, "", "Name", textValue, true);
                for (const char* key : {"Status", "Description", "Mode"})
                    reader.Text(row, "", key, textValue, false);
                for (const char* key :
                     {"TwoStarsScore", "ThreeStarsScore", "FourStarsScore", "FiveStarsScore"}) {
                    reader.Int(row, "", key, id, true);
                }
            } else {
                reader.CheckKeys(row, "", {"Id", "Name"});
                std::string name;
                reader.Text(row, "", "Name", name, true);
            }
            // Has to come after the scores, which use the same variable. A row without a readable
            // Id does not enter the set.
            if (reader.Int(row, "", "Id", id, true) && !seen.insert(id).second)
                reader.Fail("Id", fmt::format("duplicate Id {}", id));
            // Null for the rank names, whose rows are checked but not stored. A level row with
            // faults is still added, and Run then drops the whole set.
            if (rows != nullptr) {
                LevelData level;
                level.Set(row);
                rows->push_back(std::move(level));
            }
        }
        return text;
    }

    // Every level asset needs its row in its mode's level table.
    void CheckLevelsAgainstTables() {
        // A new reader on the levels file, so that a missing row is reported against the level
        // that needs it and not against the table.
        FileReader reader(std::string(GameData::kLevelsFile), problems_);
        for (const auto& level : data_->levels_) {
            const bool adventure = level->LevelMode == LevelSettingsData::Mode::Adventure;
            // If the table itself could not be read it is empty here, and each level of that mode
            // is then reported as well. The first fault in the list is the one to look at.
            const auto& table = adventure ? data_->adventureLevels_ : data_->survivalLevels_;
            const bool found = std::any_of(table.begin(), table.end(), [&](const LevelData& row) {
                return row.Id == level->Id;
            });
            if (!found) {
                reader.record = fmt::format("level \"{}\"", level->name);
                reader.Fail("Id", fmt::format("no row with Id {} in {}", level->Id,
                                              adventure ? GameData::kAdventureLevelsFile
                                                        : GameData::kSurvivalLevelsFile));
            }
        }
    }

    std::filesystem::path dir_;
    // Belongs to the caller and must outlive the loader.
    std::vector<DataProblem>& problems_;
    std::unique_ptr<GameData> data_;
};

namespace {

// A local static is built on first use, so the slot is ready even when it is called during the
// start-up of other static objects.
std::unique_ptr<GameData>& SharedSlot() {
    static std::unique_ptr<GameData> shared;
    return shared;
}

// Kept apart from the slot because an empty slot alone cannot tell "not tried yet" from "tried and
// failed".
bool& SharedAttempted() {
    static bool attempted = false;
    return attempted;
}

}  // namespace

// The loader writes its faults straight into the result that is returned. An empty `data` goes
// with a list that is not empty.
GameData::LoadResult GameData::Load(const std::filesystem::path& assetsDir) {
    LoadResult result;
    GameDataLoader loader(assetsDir, result.problems);
    result.data = loader.Run();
    return result;
}

// Tries to load once per run. Later calls ignore both arguments and only say whether shared data
// is there, so a second call with another folder does not load it, and its problem list is left
// untouched.
bool GameData::LoadShared(const std::filesystem::path& assetsDir,
                          std::vector<DataProblem>* problems) {
    if (SharedAttempted()) return SharedSlot() != nullptr;
    SharedAttempted() = true;
    LoadResult result = Load(assetsDir);
    // Handed over before success is known, so the caller can show why a load failed.
    if (problems != nullptr) *problems = result.problems;
    SharedSlot() = std::move(result.data);
    return SharedSlot() != nullptr;
}

// Null before a successful load, after a failed one, or when SetShared was given null. The data
// still belongs to the slot.
GameData* GameData::Shared() {
    return SharedSlot().get();
}

// Counts as the one attempt, so a later LoadShared keeps this data and reads no files. The
// previous data is destroyed, and with it the rooms, levels and scenery that older pointers lead
// to.
void GameData::SetShared(std::unique_ptr<GameData> data) {
    SharedAttempted() = true;
    SharedSlot() = std::move(data);
}

// A search from the front with an exact match; if an Id occurs twice, the first room wins. The
// room still belongs to this GameData, so the pointer must not be kept beyond it.
RoomData* GameData::FindRoom(std::string_view name) const {
    for (const auto& room : rooms_) {
        if (room->name == name) return room.get();
    }
    return nullptr;
}

// Searches by the level's Name and not by its numeric Id, which can occur once in each mode. Null
// means that there is no such level.
LevelSettingsData* GameData::FindLevel(std::string_view name) const {
    for (const auto& level : levels_) {
        if (level->name == name) return level.get();
    }
    return nullptr;
}

// Same lookup for scenery. The loader relies on the null result to report a name that does not
// exist.
SceneryData* GameData::FindScenery(std::string_view name) const {
    for (const auto& scenery : sceneries_) {
        if (scenery->name == name) return scenery.get();
    }
    return nullptr;
}

}  // namespace Korvane::Cryptsum

// The scoreboard's rules apart from any screen: the location selector's options,
// the option it opens on, the board its ids name and the cut of long names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Text.h"
#include "records/AppController.h"
#include "records/EventData.h"
#include "records/RecordsFixture.h"
#include "records/Scoreboard.h"
#include "records/ScoreboardEntry.h"

namespace Korvane::Cryptsum::testing {
namespace {

using Mode = LevelSettingsData::Mode;

EventData Event(std::int32_t id, const std::string& name) {
    EventData event;
    event.Id = id;
    event.Name = name;
    return event;
}

class ScoreboardRules : public ::testing::Test {
  protected:
    void SetUp() override {
        AppController::ResetClassState();
        auto* controller = engine::GameObject::Create("Tables")->AddComponent<AppController>();
        controller->_survivalData = kSurvivalTable;
        controller->_adventureData = kAdventureTable;
        controller->_playerRankData = kRankTable;
        controller->LoadData();
    }
    void TearDown() override { AppController::ResetClassState(); }

    engine::testing::SceneHarness harness;
    // Two events, the second listed twice under one id.
    std::vector<EventData> events{Event(4, "Cup"), Event(9, "Race"), Event(9, "Race again")};
};

TEST_F(ScoreboardRules, OptionsAreOverallThenSurvivalThenAdventureThenEventsInTableOrder) {
    const auto options = Scoreboard::BuildOptions(events);
    struct Row {
        const char* text;
        const char* type;
        std::int32_t id;
    };
    const std::vector<Row> expected = {
        {"Overall", "All", 0},     {"Training", "Survival", 0}, {"Deep", "Survival", 3},
        {"Crypt", "Survival", 1},  {"First", "Adventure", 1},   {"Second", "Adventure", 2},
        {"Cup Event", "Event", 4}, {"Race Event", "Event", 9},  {"Race again Event", "Event", 9}};
    ASSERT_EQ(options.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(options[i].text, expected[i].text) << i;
        EXPECT_EQ(options[i].type, expected[i].type) << i;
        EXPECT_EQ(options[i].id, expected[i].id) << i;
    }
    EXPECT_EQ(Scoreboard::BuildOptions({}).size(), 6u);
}

TEST_F(ScoreboardRules, OpensOnTheLevelPlayedOrTheEventChosen) {
    // A level's place in the selector follows the tables, whatever its Index.
    EXPECT_EQ(Scoreboard::LevelPosition(Mode::Survival, 3, 42), 1);
    EXPECT_EQ(Scoreboard::LevelPosition(Mode::Adventure, 2, 42), 4);
    EXPECT_EQ(Scoreboard::LevelPosition(Mode::Adventure, 3, 42), 42);
    struct Case {
        std::int32_t levelIndex;
        std::int32_t eventId;
        int option;
    };
    const std::vector<Case> cases = {
        {-1, -1, 0},  // from the menu: Overall
        {2, -1, 3},   // after a battle: the level's option
        {4, -1, 5},   // the last level
        {2, 4, 6},    // an event chosen wins over the level
        {-1, 9, 8},   // two events under one id: the last
        {1, 77, 2},   // an event no longer listed: back to the level
        {40, -1, 8},  // out of range: kept within the options
    };
    for (const Case& c : cases)
        EXPECT_EQ(Scoreboard::PreselectedOption(events, c.levelIndex, c.eventId), c.option)
            << c.levelIndex << " " << c.eventId;
}

TEST(ScoreboardChoice, TheFirstIdAboveZeroNamesTheBoard) {
    struct Case {
        std::int32_t survival, adventure, event;
        std::int32_t id;
        const char* type;
        const char* name;
    };
    const std::vector<Case> cases = {
        {0, 0, 0, 0, "All", "All"},
        {3, 5, 7, 3, "Survival", "Survival_3"},
        {-1, 5, 7, 5, "Adventure", "Adventure_5"},
        {0, 0, 7, 7, "Event", "Event_7"},
        {-1, -1, -1, 0, "All", "All"},
        {0, -2, 0, 0, "All", "All"},
    };
    for (const Case& c : cases) {
        const auto choice = Scoreboard::ChooseBoard(c.survival, c.adventure, c.event);
        EXPECT_EQ(choice.id, c.id);
        EXPECT_EQ(choice.type, c.type);
        EXPECT_EQ(choice.BoardName(), c.name);
    }
}

TEST(ScoreboardEntryName, ALongNameIsCutWithAnEllipsisAndFitsItsColumn) {
    engine::Text label;
    label.setFontSize(40.0f);
    const std::string shortName = "Ann";
    EXPECT_EQ(ScoreboardEntry::FitWithEllipsis(label, shortName, 400.0f), shortName);
    const std::string longName = "WWWWWWWWWWWWWWWWWWWW";
    const std::string cut = ScoreboardEntry::FitWithEllipsis(label, longName, 300.0f);
    ASSERT_LT(cut.size(), longName.size() + 3);
    EXPECT_EQ(cut.substr(cut.size() - 3), "\xE2\x80\xA6");
    EXPECT_EQ(longName.rfind(cut.substr(0, cut.size() - 3), 0), 0u);
    label.setText(cut);
    EXPECT_LE(label.Measure(-1.0f).x, 300.0f);
    // Several bytes per character are never split.
    const std::string accented = "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9";
    const std::string cutAccents = ScoreboardEntry::FitWithEllipsis(label, accented, 120.0f);
    EXPECT_EQ((cutAccents.size() - 3) % 2, 0u);
}

}  // namespace
}  // namespace Korvane::Cryptsum::testing

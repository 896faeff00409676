// The scoreboard screen on a scripted server: the board it opens on, the
// selector's changes, the player's own row, the empty board and the scroll keys.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/Button.h"
#include "engine/Dropdown.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Text.h"
#include "records/RecordsFixture.h"
#include "records/Scoreboard.h"
#include "records/ScoreboardContent.h"
#include "records/ScoreboardEntry.h"
#include "scenes/ScoreboardScene.h"
#include "support/UiHarness.h"

namespace Korvane::Cryptsum::testing {
namespace {

// These tests run the scoreboard scene against a scripted server whose answers come from two maps
// keyed by board name, one of whole boards and one of the player's own rows. SetUp fills the maps
// and installs the function that answers requests; a test may change the maps before it calls
// Open. It then waits in Shown until enough board requests were sent and the loading graphic is
// gone, and reads the rows from the content object. The level and event statics outlive a test, so
// they are put back to -1 both before and after it.
Json Row(const std::string& username, int value) {
    // One number fills the ids and, as text, the score, so two rows of a board need different
    // values to have different ids.
    return Json{{"Id", value},
                {"AppUserId", value},
                {"TimeUpdated", 1700000000},
                {"Username", username},
                {"Value", std::to_string(value)},
                {"Country", "null"}};
}

class ScoreboardScreen : public RecordsFixture {
  protected:
    void SetUp() override {
        RecordsFixture::SetUp();
        // With both statics at -1 the screen opens on the overall board; a value left by an
        // earlier test would make it open elsewhere.
        Scoreboard::CurrentLevelIndex = -1;
        Scoreboard::CurrentEventID = -1;
        harness.Register(ScoreboardScene::kName, ScoreboardScene::Build);
        // An empty menu scene is enough, as the tests check only that it became the active one.
        harness.Register("RoomMenu", [](engine::Scene&) {});
        // Bob is the player in these tests. He stands in "All" and "Adventure_2" but not in the
        // other two boards.
        boards["All"] = Json::array({Row("Ann", 900), Row("Bob", 800), Row("Cid", 700)});
        boards["Adventure_2"] = Json::array({Row("Dee", 90), Row("Bob", 80)});
        boards["Event_9"] = Json::array({Row("Eve", 50)});
        boards["Survival_1"] = Json::array({Row("Fay", 40), Row("Gus", 30)});
        // The maps are read when a request arrives, not when this function is set, so later
        // changes by a test still count.
        server = [this](const std::string& task, const Selvo::WebForm& query) -> Json {
            if (task == "FetchEvents")
                return Ok(Json::array({{{"Id", 4}, {"Name", "Cup"}, {"Params", {"Adventure_1"}}},
                                       {{"Id", 9}, {"Name", "Race"}}}));
            if (task != "FetchRecords") return Ok();
            // A filled AppUsername asks for the player's own row, an empty one for the whole
            // board. A player without a row gets an empty list, not an error.
            if (!query.Get("AppUsername").empty()) {
                auto own = ownRows.find(query.Get("Name"));
                return Ok(own == ownRows.end() ? Json::array() : Json::array({own->second}));
            }
            // A board missing from the map is answered as a success with no rows, which is how
            // "Adventure_1" comes to be empty.
            auto board = boards.find(query.Get("Name"));
            return Ok(board == boards.end() ? Json::array() : board->second);
        };
    }
    void TearDown() override {
        Scoreboard::CurrentLevelIndex = -1;
        Scoreboard::CurrentEventID = -1;
        RecordsFixture::TearDown();
    }

    // Launches the app as well, so a test that visits the screen again loads the scene directly
    // instead.
    void Open() {
        Launch();
        Frames(2);
        harness.Load(ScoreboardScene::kName);
    }
    // The count covers every board request since the list of sent requests was last cleared: 2
    // after opening, then one more for each choice. It is a lower bound, so tests that need the
    // exact requests compare BoardFetches too.
    bool Shown(size_t boards) {
        return harness.StepUntil([this, boards] {
            const Scoreboard* board = Board();
            return board && board->IsFetched() && BoardFetches().size() >= boards &&
                   !board->loadingGraphic->activeSelf();
        });
    }
    // Looked up afresh on each call, so no caller has to keep a pointer across a scene load.
    Scoreboard* Board() { return engine::FindObjectOfType<Scoreboard>(); }
    ScoreboardContent* Content() { return engine::FindObjectOfType<ScoreboardContent>(); }
    // The board names of the board fetches, in order (not the own-row asks).
    std::vector<std::string> BoardFetches() const {
        std::vector<std::string> names;
        for (const auto& query : Queries("FetchRecords"))
            if (query.Get("AppUsername").empty()) names.push_back(query.Get("Name"));
        return names;
    }
    std::vector<std::string> ShownNames() {
        std::vector<std::string> names;
        for (ScoreboardEntry* row : Content()->Rows()) names.push_back(row->_username->text());
        return names;
    }

    std::map<std::string, Json> boards;
    std::map<std::string, Json> ownRows;
};

TEST_F(ScoreboardScreen, FromTheMenuItOpensOnOverallWithThePlayersRowHighlighted) {
    Open();
    // Opening asks twice: first for the overall board, then for the selected one, which here is
    // the overall board again.
    ASSERT_TRUE(Shown(2));
    EXPECT_EQ(BoardFetches(), (std::vector<std::string>{"All", "All"}));
    EXPECT_EQ(Board()->_locationSelector->value(), 0);
    EXPECT_EQ(Board()->_locationSelector->captionText()->text(), "Overall");
    // 6 level options and the 2 events listed.
    EXPECT_EQ(Board()->_locationSelector->options().size(), 8u);
    // Options 0 to 5 are the levels, 6 is Cup and 7 is Race.
    EXPECT_EQ(Board()->_locationSelector->options()[7].text, "Race Event");
    harness.StepFrames(2);
    ASSERT_EQ(ShownNames(), (std::vector<std::string>{"Ann", "Bob", "Cid"}));
    const auto rows = Content()->Rows();
    EXPECT_EQ(rows[1]->_rank->text(), "2");
    EXPECT_EQ(rows[1]->_score->text(), "800");
    // The server's text "null" for the country is shown as nothing.
    EXPECT_EQ(rows[1]->_country->text(), "");
    EXPECT_EQ(rows[1]->_time->text().size(), 8u);  // dd/MM/yy
    EXPECT_FALSE(rows[0]->IsHighlighted());
    EXPECT_TRUE(rows[1]->IsHighlighted());
    // The player's row is already among those listed, so it is not pinned as well.
    EXPECT_FALSE(Content()->pinned->gameObject()->activeSelf());
    EXPECT_FALSE(Content()->emptyMessage->activeSelf());
}

TEST_F(ScoreboardScreen, OpensOnTheLevelJustPlayedOrTheEventChosenAfterTheOverallBoard) {
    struct Case {
        std::int32_t levelIndex;
        std::int32_t eventId;
        int option;
        const char* board;
        std::vector<std::string> names;
    };
    // Adventure 2 is the fifth level option; Race (9) the second event.
    const std::vector<Case> cases = {{4, -1, 5, "Adventure_2", {"Dee", "Bob"}},
                                     {4, 9, 7, "Event_9", {"Eve"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.board);
        // Without this the requests of the previous case would satisfy Shown(2) too early.
        transport->sent.clear();
        Scoreboard::CurrentLevelIndex = c.levelIndex;
        Scoreboard::CurrentEventID = c.eventId;
        if (!app)
            Open();
        else
            harness.Load(ScoreboardScene::kName);
        ASSERT_TRUE(Shown(2));
        EXPECT_EQ(BoardFetches(), (std::vector<std::string>{"All", c.board}));
        EXPECT_EQ(Board()->_locationSelector->value(), c.option);
        harness.StepFrames(2);
        EXPECT_EQ(ShownNames(), c.names);
    }
}

TEST_F(ScoreboardScreen, AChoiceMadeBeforeTheFirstBoardWaitsForIt) {
    transport->pollsBeforeDone = 0;
    Open();
    // The overall board's answer is held back while the player picks Crypt.
    ASSERT_TRUE(harness.StepUntil([this] {
        // The condition sets the delay itself, so it is in force while the wait for the 8 options
        // goes on, not only after it.
        transport->pollsBeforeDone = 40;
        return Board()->_locationSelector->options().size() == 8u;
    }));
    ASSERT_TRUE(harness.StepUntil([this] { return BoardFetches().size() == 1u; }));
    Board()->_locationSelector->setValue(3);
    // Ten frames are too few for the 40 polls, so the first board must still be pending.
    harness.StepFrames(10);
    EXPECT_FALSE(Board()->IsFetched());
    EXPECT_EQ(BoardFetches(), (std::vector<std::string>{"All"}));
    transport->pollsBeforeDone = 0;
    ASSERT_TRUE(Shown(2));
    EXPECT_EQ(BoardFetches(), (std::vector<std::string>{"All", "Survival_1"}));
    harness.StepFrames(2);
    EXPECT_EQ(ShownNames(), (std::vector<std::string>{"Fay", "Gus"}));
}

TEST_F(ScoreboardScreen, TwoQuickChoicesShowOnlyTheRowsOfTheLast) {
    Open();
    ASSERT_TRUE(Shown(2));
    transport->pollsBeforeDone = 3;
    Board()->_locationSelector->setValue(3);  // Crypt: Fay, Gus
    harness.StepFrames(1);
    Board()->_locationSelector->setValue(5);  // Second: Dee, Bob
    // Two requests from opening and one for each choice: the first choice was really sent, so its
    // answer could still arrive.
    ASSERT_TRUE(harness.StepUntil([this] { return BoardFetches().size() == 4u; }));
    // Leaves time for both answers, at three polls each, before the rows are judged.
    harness.StepFrames(20);
    EXPECT_EQ(ShownNames(), (std::vector<std::string>{"Dee", "Bob"}));
}

TEST_F(ScoreboardScreen, ThePlayerOutsideTheRowsIsPinnedAndAnEmptyBoardSaysSo) {
    boards["All"] = Json::array({Row("Ann", 900), Row("Cid", 700)});
    Json own = Row("Bob", 10);
    own["Rank"] = 250;
    ownRows["All"] = own;
    Open();
    ASSERT_TRUE(Shown(2));
    // The own row comes from a request of its own, so the pinned row needs a separate wait.
    ASSERT_TRUE(
        harness.StepUntil([this] { return Content()->pinned->gameObject()->activeSelf(); }));
    ScoreboardEntry* pinned = Content()->pinned.get();
    EXPECT_EQ(pinned->_rank->text(), "250");
    EXPECT_EQ(pinned->_username->text(), "Bob");
    EXPECT_EQ(pinned->_score->text(), "10");
    EXPECT_TRUE(pinned->IsHighlighted());

    // Adventure 1 has no records: no rows, the message, nothing pinned.
    Board()->_locationSelector->setValue(4);
    ASSERT_TRUE(Shown(3));
    harness.StepFrames(2);
    EXPECT_EQ(BoardFetches().back(), "Adventure_1");
    EXPECT_TRUE(ShownNames().empty());
    EXPECT_TRUE(Content()->emptyMessage->activeSelf());
    EXPECT_FALSE(pinned->gameObject()->activeSelf());
}

TEST_F(ScoreboardScreen, ALongBoardComesInOneFrameAndScrollsByKeysAndDrag) {
    Json rows = Json::array();
    for (int i = 0; i < 60; ++i) rows.push_back(Row("Player" + std::to_string(i), 1000 - i));
    boards["All"] = rows;
    Open();
    ASSERT_TRUE(Shown(2));
    // Checked before any further frame is stepped, so a list filled over several frames would fail
    // here.
    EXPECT_EQ(Content()->RowCount(), 60u);
    harness.StepFrames(2);
    engine::RectTransform* list = Content()->scroll->content();
    const float top = list->anchoredPosition().y;
    harness.PressKey(engine::KeyCode::DownArrow);
    harness.PressKey(engine::KeyCode::DownArrow);
    const float down = list->anchoredPosition().y;
    // The content's y grows as the list moves on towards its end.
    EXPECT_GT(down, top);
    harness.PressKey(engine::KeyCode::UpArrow);
    EXPECT_LT(list->anchoredPosition().y, down);
    engine::testing::UiHarness ui(harness);
    const engine::Rect view = Content()->scroll->viewport()->screenRect();
    const glm::vec2 centre{view.x + view.width / 2.0f, view.y + view.height / 2.0f};
    const float before = list->anchoredPosition().y;
    // Screen y points up, so this drag pushes the list upwards and shows later rows.
    ui.Drag(centre, centre + glm::vec2(0.0f, 300.0f));
    EXPECT_GT(list->anchoredPosition().y, before);
}

TEST_F(ScoreboardScreen, ArrowsStepTheBoardAndBackAndEscapeLeaveForTheMenu) {
    Open();
    ASSERT_TRUE(Shown(2));
    harness.PressKey(engine::KeyCode::RightArrow);
    harness.PressKey(engine::KeyCode::RightArrow);
    // Each of the two steps sends its own request, which makes 4 with the two from opening.
    ASSERT_TRUE(Shown(4));
    EXPECT_EQ(Board()->_locationSelector->value(), 2);
    EXPECT_EQ(BoardFetches().back(), "Survival_3");
    harness.PressKey(engine::KeyCode::LeftArrow);
    ASSERT_TRUE(Shown(5));
    EXPECT_EQ(Board()->_locationSelector->value(), 1);
    // The Training option (id 0) shows the overall board.
    EXPECT_EQ(BoardFetches().back(), "All");

    engine::testing::UiHarness ui(harness);
    engine::Button* back = nullptr;
    for (engine::Button* button : engine::FindObjectsOfType<engine::Button>())
        if (button->gameObject()->name() == "BackButton") back = button;
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(ui.ClickButton(*back));
    harness.StepFrames(2);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "RoomMenu");

    // A second visit, since the Back button has already left the screen.
    harness.Load(ScoreboardScene::kName);
    harness.StepFrames(2);
    harness.PressKey(engine::KeyCode::Escape);
    harness.StepFrames(2);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "RoomMenu");
}

}  // namespace
}  // namespace Korvane::Cryptsum::testing

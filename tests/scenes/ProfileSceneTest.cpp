// The profile screen on a scripted server: what a player sees of their records,
// the cards and their stars, renaming and the two-step reset.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/InputField.h"
#include "engine/KeyCode.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/ScrollRect.h"
#include "engine/Text.h"
#include "framework/core/SceneController.h"
#include "levels/LevelManager.h"
#include "records/PerformanceDisplay.h"
#include "records/PlayerPerformance.h"
#include "records/PlayerResetDataButton.h"
#include "records/RecordsFixture.h"
#include "records/Scoreboard.h"
#include "records/UsernameText.h"
#include "scenes/ProfileScene.h"
#include "scenes/RoomMenuScene.h"
#include "scenes/Scenes.h"
#include "services/presentation/DanceMummyButton.h"
#include "support/UiHarness.h"

namespace Korvane::Cryptsum::testing {
namespace {

// One record in the shape the server sends, with the value as a string. The default user is the
// player of these tests, so a row for "Ann" stands for a rival on the board.
Json Row(const std::string& name, int value, const std::string& username = "Bob") {
    return Json{{"Id", 1},
                {"AppUserId", 2},
                {"AppId", 1},
                {"Time", 1700000000},
                {"Name", name},
                {"Value", std::to_string(value)},
                {"Username", username},
                {"Country", "null"},
                {"Data", Json::object()}};
}

// Levels 1 to 3 count towards completion; 0 and 4 are on hold.
const char* kCompletionTable = R"([
  {"Id": 0, "Status": "Hold", "Name": "Training"},
  {"Id": 3, "Name": "Deep", "TwoStarsScore": 50, "ThreeStarsScore": 100,
   "FourStarsScore": 150, "FiveStarsScore": 200},
  {"Id": 1, "Name": "Crypt", "TwoStarsScore": 30, "ThreeStarsScore": 60,
   "FourStarsScore": 120, "FiveStarsScore": 240},
  {"Id": 2, "Name": "Stairs", "TwoStarsScore": 30, "ThreeStarsScore": 60,
   "FourStarsScore": 120, "FiveStarsScore": 240},
  {"Id": 4, "Status": "Hold", "Name": "Closed", "TwoStarsScore": 30}])";

// The object of that name in the subtree, inactive ones included.
engine::GameObject* FindDeep(engine::GameObject* object, const std::string& name) {
    // The search goes depth first and tests an object before its children, so with duplicate names
    // the first one in child order wins.
    if (object->name() == name) return object;
    for (size_t i = 0; i < object->childCount(); ++i)
        if (engine::GameObject* found = FindDeep(object->child(i), name)) return found;
    return nullptr;
}

// A test fills own and boards, then calls LoadProfile and after it OpenProfile. The order matters:
// the profile is made from the own records, and the screen lists its cards from that profile.
class ProfileScreen : public RecordsFixture {
  protected:
    void SetUp() override {
        RecordsFixture::SetUp();
        DanceMummyButton::gameStarted = true;  // the menu on its buttons
        // The index is static, so a level picked by a card in one test would otherwise still be
        // set in the next.
        Scoreboard::CurrentLevelIndex = -1;
        for (const char* name : {Scenes::kRoomMenu, PerformanceDisplay::kScoreboardScene})
            harness.Register(name, [](engine::Scene&) {});
        harness.Register(ProfileScene::kName, ProfileScene::Build);
        // The replies are worked out when a request arrives, from the fixture's fields at that
        // moment. The lambda captures this, so changing own or boards later changes later answers.
        server = [this](const std::string& task, const Selvo::WebForm& query) -> Json {
            if (offline) return nullptr;
            if (task == "ChangeUsername") {
                // "Taken" is the one name refused; another name is sent back as the accepted one.
                const std::string name = query.Get("Username");
                if (name == "Taken") return Fail("Username is already taken");
                return Ok(Json{{"Username", name}});
            }
            if (task == "CreateAppUser") return Ok(Json{{"Username", "Neo"}, {"Passcode", "p"}});
            // An unscripted task fails openly instead of getting an empty success that could hide
            // a stray request.
            if (task != "FetchRecords") return Fail("unexpected");
            // A request without a board name asks for the player's own records; with a name it
            // asks for that board's rows.
            const std::string board = query.Get("Name");
            if (board.empty()) return Ok(own);
            const auto rows = boards.find(board);
            // A board nobody filled in is a success with no rows, not an error, so the list can go
            // on past it.
            return Ok(rows == boards.end() ? Json::array() : rows->second);
        };
    }

    // The controllers with the profile loaded from the server's own records.
    void LoadProfile(const char* survivalTable = kSurvivalTable) {
        // Launch comes first because app and player are used right after it. The table has to be
        // in place before the first frames run, as the controllers read it while starting.
        Launch();
        app->_survivalData = survivalTable;
        Frames();
        // The session flag is set by hand, and loading then has 40 steps to finish. A failed
        // assertion here leaves this helper, not the test that called it.
        Selvo::APIController::IsAppSessionInitialized = true;
        ASSERT_TRUE(harness.StepUntil([this] { return player->IsLoaded; }, 40));
    }
    // Opens the screen and waits until every board has been listed.
    void OpenProfile() {
        harness.Load(ProfileScene::kName);
        Frames();
        // The pointer is fetched again at each opening, because loading the scene builds new
        // objects and the earlier list belongs to the screen that is gone.
        performance = engine::FindObjectOfType<PlayerPerformance>();
        ASSERT_NE(performance, nullptr);
        ASSERT_TRUE(harness.StepUntil([this] { return performance->IsListed(); }, 200));
        Frames(2);  // the last card fills itself when it starts
    }
    // Looks through the roots of the active scene, hidden objects included, which is how a closed
    // popup can be found. The first object of that name decides: if it lacks the component the
    // result is null, and the search does not go on.
    template <class T>
    static T* Named(const std::string& name) {
        for (engine::GameObject* root : engine::SceneManager::GetActiveScene().GetRootGameObjects())
            if (engine::GameObject* found = FindDeep(root, name)) return found->GetComponent<T>();
        return nullptr;
    }
    // The value label of a summary tile.
    static std::string TileValue(const std::string& tile) {
        // The tile must exist and have a "Value" child with a text; neither lookup is checked
        // before use.
        engine::GameObject* object = FindDeep(Named<engine::Image>(tile)->gameObject(), "Value");
        return object->GetComponent<engine::Text>()->text();
    }
    static std::string TextOf(const engine::Ref<engine::Text>& text) {
        return text ? text->text() : "<none>";
    }
    // Counts by each star's own active flag, so a hidden parent does not change the number.
    static int LitStars(const PerformanceDisplay& card) {
        int lit = 0;
        for (size_t i = 0; i < card._starHolder->childCount(); ++i)
            lit += card._starHolder->child(i)->activeSelf();
        return lit;
    }
    std::vector<std::string> CardNames() const {
        std::vector<std::string> names;
        for (const auto& card : performance->Cards()) names.push_back(TextOf(card->_name));
        return names;
    }

    // The answer to a request without a board name; boards holds the answers for named ones, keyed
    // like "Survival_1".
    Json own = Json::array();
    std::map<std::string, Json> boards;
    bool offline = false;
    PlayerPerformance* performance = nullptr;
    engine::testing::UiHarness ui{harness};
};

TEST(ProfileStars, ThePlaceOnTheBoardRaisesTheStarsShown) {
    struct Case {
        int stars, rank, shown;
    };
    // First place gives five stars even from none. Second place lifts one star to four, ranks 10
    // and 99 lift one star to three, and rank 100 leaves it at one. Rank 0 changes nothing, and
    // five stars at rank 50 stay five, so a place does not lower them.
    for (const Case c :
         {Case{2, 1, 5}, Case{0, 1, 5}, Case{1, 2, 4}, Case{4, 9, 4}, Case{3, 10, 3},
          Case{1, 10, 3}, Case{1, 99, 3}, Case{1, 100, 1}, Case{2, 0, 2}, Case{5, 50, 5}})
        EXPECT_EQ(PerformanceDisplay::RaisedStars(c.stars, c.rank), c.shown)
            << c.stars << " stars at rank " << c.rank;
}

TEST_F(ProfileScreen, ANewPlayerSeesThePlaceholderAndNoCard) {
    LoadProfile();
    OpenProfile();
    EXPECT_TRUE(performance->Cards().empty());
    EXPECT_TRUE(Named<engine::Text>("NoScores")->gameObject()->activeSelf());
    EXPECT_FALSE(Named<engine::Image>("Offline")->gameObject()->activeInHierarchy())
        << "no offline notice while the server answers";
    // Even without a single record the overall board is asked for, and exactly once.
    EXPECT_EQ(Sent("FetchRecords", "All"), 1u);
}

TEST_F(ProfileScreen, OneCardPerScoredBoardWithStarsRaisedByRankAndKeptInTheProfile) {
    // Crypt (1) scored 40: two stars by the table, first on its board. Deep (3)
    // has a status without a score.
    own = Json::array({Row("Survival_3", 0), Row("Survival_1", 40), Row("All", 40)});
    // The boards decide the rank: Bob is alone on Crypt's, so he is first there. On the overall
    // board Ann's 900 puts his 40 in second place.
    boards["Survival_1"] = Json::array({Row("b", 40)});
    boards["Survival_3"] = Json::array({Row("b", 90, "Ann")});
    boards["All"] = Json::array({Row("b", 900, "Ann"), Row("b", 40)});
    LoadProfile();
    // Checked before the screen opens, so that the five stars found later must come from the
    // listing and not from the table.
    ASSERT_EQ(player->SurvivalStatusDatas.at(1).Stars, 2);
    OpenProfile();

    // Deep has a status but a value of 0, so it gets no card although its board is fetched. The
    // overall card stands ahead of the levels.
    EXPECT_EQ(CardNames(), (std::vector<std::string>{"Overall", "Crypt"}));
    EXPECT_EQ(Sent("FetchRecords", "Survival_3"), 1u) << "a board without a score is still fetched";
    std::vector<std::int32_t> keys;
    for (const auto& entry : player->SurvivalStatusDatas) keys.push_back(entry.first);
    // Key 0 is present although no record names it, so a status alone does not mean that the level
    // was played.
    EXPECT_EQ(keys, (std::vector<std::int32_t>{0, 1, 3})) << "the statuses in id order";

    const PerformanceDisplay& overall = *performance->Cards()[0];
    EXPECT_EQ(TextOf(overall._rank), "#2");
    EXPECT_EQ(LitStars(overall), 4) << "one star for the overall board, raised by second place";
    const PerformanceDisplay& crypt = *performance->Cards()[1];
    EXPECT_EQ(TextOf(crypt._maxScore), "40");
    EXPECT_EQ(TextOf(crypt._rank), "#1");
    EXPECT_EQ(LitStars(crypt), 5);
    EXPECT_EQ(player->SurvivalStatusDatas.at(1).Stars, 5) << "the raised stars stay in the profile";

    // The summary reads the same profile.
    EXPECT_EQ(TileValue("StarTile"),
              "Star Count:\n" + std::to_string(5 + player->SurvivalStatusDatas.at(3).Stars));
    // The 40 is the value of the player's own "All" record and the 2 is his place among that
    // board's two rows.
    EXPECT_EQ(TileValue("ScoreTile"), "Overall Score:\n40, Rank 2");

    // A card opens its level's board, preselected.
    ASSERT_TRUE(ui.ClickButton(*crypt.GetComponent<engine::Button>()));
    Frames();
    EXPECT_EQ(Selvo::SceneController::GetActiveSceneName(), PerformanceDisplay::kScoreboardScene);
    // The scoreboard opens on the option of the card's level.
    const auto options = Scoreboard::BuildOptions({});
    const int opened = Scoreboard::PreselectedOption({}, Scoreboard::CurrentLevelIndex, -1);
    // The cast turns a negative index into a huge number, so this one assertion guards the lookups
    // below against both ends.
    ASSERT_LT(static_cast<size_t>(opened), options.size());
    EXPECT_EQ(options[static_cast<size_t>(opened)].type, "Survival");
    EXPECT_EQ(options[static_cast<size_t>(opened)].id, 1);
}

// Levels 1, 2 and 3 count and just level 1 is beaten, so the share is 1 of 3, shown as 33%.
// Counting level 4 as well would give 2 of 4, or 50%.
TEST_F(ProfileScreen, CompletionCountsTheBeatenLevelsOutsideHold) {
    own = Json::array({Row("Survival_1", 40), Row("Survival_4", 50), Row("All", 90)});
    LoadProfile(kCompletionTable);
    // Makes sure level 4 is beaten, so that being on hold is what keeps it out of the share.
    ASSERT_TRUE(player->SurvivalStatusDatas.at(4).Defeated);
    OpenProfile();
    EXPECT_EQ(TileValue("CompletionTile"), "33%");
}

TEST_F(ProfileScreen, ResetTakesTwoClicksAndLeavingInBetweenResetsNothing) {
    own = Json::array({Row("Survival_1", 40), Row("All", 40)});
    LoadProfile();
    OpenProfile();
    auto* reset = Named<engine::Button>("ResetButton");
    ASSERT_NE(reset, nullptr);
    // Belongs to this opening of the screen and must not be used once another scene is loaded.
    const auto* twoStep = reset->GetComponent<PlayerResetDataButton>();
    ASSERT_TRUE(ui.ClickButton(*reset));
    EXPECT_EQ(TextOf(twoStep->_text), PlayerResetDataButton::kArmedText);
    EXPECT_TRUE(player->SurvivalStatusDatas.contains(1));

    // Away and back: the button is idle again and one more click only arms it.
    harness.Load(Scenes::kRoomMenu);
    OpenProfile();
    // The reloaded screen has a new button, so the old pointer is replaced before the next click.
    reset = Named<engine::Button>("ResetButton");
    EXPECT_EQ(TextOf(reset->GetComponent<PlayerResetDataButton>()->_text),
              PlayerResetDataButton::kIdleText);
    ASSERT_TRUE(ui.ClickButton(*reset));
    EXPECT_TRUE(player->SurvivalStatusDatas.contains(1));

    // The second click on the same opening is the one that resets, and both kinds of status are
    // emptied at once, with no frames in between.
    ASSERT_TRUE(ui.ClickButton(*reset));
    EXPECT_TRUE(player->SurvivalStatusDatas.empty());
    EXPECT_TRUE(player->AdventureStatusDatas.empty());
    // The screen is built again, the button idle.
    Frames(2);
    // The reset rebuilds the screen, so the button is looked up once more after two frames.
    reset = Named<engine::Button>("ResetButton");
    EXPECT_EQ(TextOf(reset->GetComponent<PlayerResetDataButton>()->_text),
              PlayerResetDataButton::kIdleText);
}

TEST_F(ProfileScreen, RenameShowsTheOutcomeAndTheFieldTakesTwentyCharacters) {
    LoadProfile();
    OpenProfile();
    auto* field = Named<engine::InputField>("NameField");
    auto* rename = Named<engine::Button>("RenameButton");
    const auto* username = field->GetComponent<UsernameText>();
    ASSERT_EQ(field->text(), "Bob");

    // The same name sends nothing.
    ASSERT_TRUE(ui.ClickButton(*rename));
    // The frames give a request that should not exist the time to go out before the count is read.
    Frames(3);
    EXPECT_EQ(Sent("ChangeUsername"), 0u);

    // kept is the name the profile must hold after the answer: the old one after a refusal, the
    // new one after a success.
    struct Case {
        std::string name, feedback;
        engine::Color color;
        std::string kept;
    };
    // The refusal runs first, while the player is still Bob, so keeping the old name can be told
    // from taking the new one. The two feedback texts differ, so the wait cannot be satisfied by
    // the message left from the round before.
    for (const Case& c :
         {Case{"Taken", "Change Username fail: Username is already taken", {1, 0, 0, 1}, "Bob"},
          Case{"Alice", "Name changed sucessfully!", {0, 1, 0, 1}, "Alice"}}) {
        field->setText(c.name);
        ASSERT_TRUE(ui.ClickButton(*rename));
        ASSERT_TRUE(harness.StepUntil(
            [&] { return TextOf(username->_nameChangeFeedbackText) == c.feedback; }, 40))
            << TextOf(username->_nameChangeFeedbackText);
        EXPECT_EQ(username->_nameChangeFeedbackText->color(), c.color);
        EXPECT_EQ(player->Username, c.kept);
    }

    // Emptied first so that the typed letters are the whole content. Of the 25 letters a to y the
    // first 20 stay, which ends the text at t.
    field->SetTextWithoutNotify("");
    ui.TypeInto(*field, "abcdefghijklmnopqrstuvwxy");
    EXPECT_EQ(field->text(), "abcdefghijklmnopqrst");
}

TEST_F(ProfileScreen, TheMainMenuShowsTheSummaryAsBareNumbers) {
    own = Json::array({Row("Survival_1", 40), Row("All", 40)});
    LoadProfile();
    // The real menu replaces the empty scene from SetUp before it is loaded.
    harness.Register(Scenes::kRoomMenu, RoomMenuScene::Build);
    harness.Load(Scenes::kRoomMenu);
    Frames(2);
    // Searches inside the summary alone, so an object with the same name elsewhere in the menu
    // cannot be picked up.
    auto value = [](const std::string& cell) {
        engine::GameObject* summary =
            FindDeep(Named<engine::RectTransform>("PlayerSummary")->gameObject(), cell);
        return FindDeep(summary, "Value")->GetComponent<engine::Text>()->text();
    };
    // Two stars is what the table gives for 40. The profile screen was not opened, so no place on
    // a board has raised them.
    EXPECT_EQ(value("Stars"), "2");
    EXPECT_EQ(value("Completion"), "50%") << "Crypt of Crypt and Deep; Training is on hold";
    EXPECT_EQ(value("Score"), "40");
}

// Six scored levels: more cards than the list shows at once.
const char* kManyLevels = R"([
  {"Id": 1, "Name": "One"}, {"Id": 2, "Name": "Two"}, {"Id": 3, "Name": "Three"},
  {"Id": 4, "Name": "Four"}, {"Id": 5, "Name": "Five"}, {"Id": 6, "Name": "Six"}])";

TEST_F(ProfileScreen, TheListScrollsByKeysAndDragAndTheScreenLeavesByEscapeOrBack) {
    own = Json::array({Row("All", 600)});
    // Six level records and the overall one make the seven cards expected below.
    for (int id = 1; id <= 6; ++id) own.push_back(Row("Survival_" + std::to_string(id), 100));
    LoadProfile(kManyLevels);
    OpenProfile();
    ASSERT_EQ(performance->Cards().size(), 7u);
    engine::ScrollRect* scroll = performance->_scroll.get();
    ASSERT_NE(scroll, nullptr);
    EXPECT_FLOAT_EQ(scroll->normalizedPosition().y, 1.0f) << "the list opens at its top";
    harness.PressKey(engine::KeyCode::DownArrow);
    // A normalized position of 1 is the top of the list, so scrolling down makes it smaller.
    const float afterKey = scroll->normalizedPosition().y;
    EXPECT_LT(afterKey, 1.0f);
    // One step up undoes one step down. The drag below therefore starts from the top again, and
    // its effect can be seen by itself.
    harness.PressKey(engine::KeyCode::UpArrow);
    EXPECT_FLOAT_EQ(scroll->normalizedPosition().y, 1.0f);
    const glm::vec2 centre = engine::testing::UiHarness::ScreenCenter(*scroll);
    ui.Drag(centre, centre + glm::vec2(0.0f, 300.0f));
    Frames(2);
    EXPECT_LT(scroll->normalizedPosition().y, 1.0f) << "dragging up shows the cards below";

    harness.PressKey(engine::KeyCode::Escape);
    Frames();
    EXPECT_EQ(Selvo::SceneController::GetActiveSceneName(), Scenes::kRoomMenu);
    // Escape has left the screen, so it is opened anew to try the second way out.
    OpenProfile();
    ASSERT_TRUE(ui.ClickButton(*Named<engine::Button>("BackButton")));
    Frames();
    EXPECT_EQ(Selvo::SceneController::GetActiveSceneName(), Scenes::kRoomMenu);
}

TEST_F(ProfileScreen, DeletingTheProfileAsksFirstThenMakesANewPlayer) {
    own = Json::array({Row("Survival_1", 40), Row("All", 40)});
    LoadProfile();
    OpenProfile();
    // The popup is fetched before it is shown, which works because the search includes hidden
    // objects.
    auto* popup = Named<engine::Image>("DeletePopup");
    ASSERT_TRUE(ui.ClickButton(*Named<engine::Button>("DeleteProfileButton")));
    ASSERT_TRUE(popup->gameObject()->activeSelf());
    ASSERT_TRUE(ui.ClickButton(*Named<engine::Button>("CancelDelete")));
    EXPECT_FALSE(popup->gameObject()->activeSelf());
    // Cancelling must close the popup without a request and without touching the name.
    EXPECT_EQ(Sent("CreateAppUser"), 0u);
    EXPECT_EQ(player->Username, "Bob");

    ASSERT_TRUE(ui.ClickButton(*Named<engine::Button>("DeleteProfileButton")));
    ASSERT_TRUE(ui.ClickButton(*Named<engine::Button>("ConfirmDelete")));
    // The local records go on the click itself, before the server has answered with the new
    // player.
    EXPECT_TRUE(player->SurvivalStatusDatas.empty());
    ASSERT_TRUE(harness.StepUntil([this] { return player->Username == "Neo"; }, 40));
    Frames(3);
    EXPECT_EQ(Selvo::SceneController::GetActiveSceneName(), ProfileScene::kName);
    // The field is looked up after the reload, since the one from before the deletion belonged to
    // the old screen.
    EXPECT_EQ(Named<engine::InputField>("NameField")->text(), "Neo")
        << "the screen opens again on the new player";
}

}  // namespace
}  // namespace Korvane::Cryptsum::testing

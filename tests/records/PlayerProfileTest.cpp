// The player profile's statistics, local save, level completion, reset and
// deletion, on a scripted server.
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/SceneManager.h"
#include "framework/core/SceneController.h"
#include "records/RecordOutbox.h"
#include "records/RecordsFixture.h"

namespace Korvane::Cryptsum::testing {
namespace {

using Mode = LevelSettingsData::Mode;

// Builds a survival status for the tests below. AdventureId keeps its default, which the exact
// text in the save test shows as "0".
PerformanceData Status(std::int32_t survivalId, std::int32_t best, std::int32_t stars,
                       bool defeated = false, std::int32_t rank = 0) {
    PerformanceData status;
    status.SurvivalId = survivalId;
    status.MaxScore = best;
    status.Stars = stars;
    status.Defeated = defeated;
    status.Rank = rank;
    return status;
}

// Gives the ids in the map's own order, unsorted, so comparing them with a list also checks the
// order in which the statuses were added.
std::vector<std::int32_t> Keys(const Player::StatusMap& map) {
    std::vector<std::int32_t> keys;
    for (const auto& entry : map) keys.push_back(entry.first);
    return keys;
}

using RecordsProfile = RecordsFixture;

// Save turns the survival statuses into one JSON text and stores the star count and rank id beside
// it; GetSurvivalStatus reads the text back. The map is emptied between the two, so whatever
// returns must come from the preferences.
TEST_F(RecordsProfile, SaveWritesTheLocationStatusFormatAndReadsItBack) {
    Launch();
    // Level 3 goes in before level 1, so a map sorted by id would fail the order check below.
    player->SurvivalStatusDatas[3] = Status(3, 140, 2, true, 7);
    player->_countStars = 2;
    player->_rankId = 4;
    player->Save();
    // Comparing the whole text pins the field order and the form of the values: numbers and
    // booleans are written as strings, such as "140" and "True".
    EXPECT_EQ(prefs.GetString("locationStatus"),
              R"({"3":{"SurvivalId":"3","AdventureId":"0","Defeated":"True","MaxScore":"140",)"
              R"("Rank":"7","Stars":"2"}})");
    EXPECT_EQ(prefs.GetInt("_countStars"), 2);
    // The rank id is stored under "level", not under a key of its own name.
    EXPECT_EQ(prefs.GetInt("level"), 4);

    // A second status in a later place: the order and every field come back.
    player->SurvivalStatusDatas[1] = Status(1, 35, 2, false, 0);
    player->Save();
    // A copy is needed because the next line empties the map that the restored statuses are
    // compared with.
    const auto saved = player->SurvivalStatusDatas;
    player->SurvivalStatusDatas = {};
    player->GetSurvivalStatus();
    // 3 and 1 return in their saved order. 0 was not in the saved text, so the read itself adds
    // the training status, after the restored ones.
    EXPECT_EQ(Keys(player->SurvivalStatusDatas), (std::vector<std::int32_t>{3, 1, 0}));
    for (const auto& [id, status] : saved)
        EXPECT_EQ(player->SurvivalStatusDatas[id].ToJson(), status.ToJson()) << id;
    EXPECT_TRUE(player->SurvivalStatusDatas[3].Defeated);
    EXPECT_FALSE(player->SurvivalStatusDatas[1].Defeated);
    // Both saved statuses hold two stars and the added training status none: 2 + 2 + 0 = 4.
    EXPECT_EQ(player->_countStars, 4);
}

// A bad entry costs only itself. Text that is not a JSON object restores nothing, but the statuses
// already in memory stay.
TEST_F(RecordsProfile, ADamagedLocationStatusRestoresOnlyWhatIsWhole) {
    struct Case {
        const char* name;
        std::optional<std::string> stored;
        std::vector<std::int32_t> keys;  // after the training status kept in memory
        // Expected total after the read, counting the one star of the training status.
        std::int32_t stars;
    };
    // In the last case only entry 5 is usable: 3 is a string, 7 is empty, 8 has no SurvivalId, 9
    // has one that is not a number, and 4 is a list. The total is 1 + 2 = 3; letting 8 or 9 in
    // would add five more.
    const std::vector<Case> cases = {
        {"absent", std::nullopt, {0}, 1},
        {"empty", "", {0}, 1},
        {"not JSON", "{\"3\":{\"SurvivalId\":", {0}, 1},
        {"a list", R"([{"SurvivalId":"3","Stars":"2"}])", {0}, 1},
        {"damaged entries",
         R"({"3":"garbage","5":{"SurvivalId":"5","MaxScore":"40","Stars":"2"},"7":{},)"
         R"("8":{"MaxScore":"99","Stars":"5"},"9":{"SurvivalId":"x","Stars":"5"},"4":[1]})",
         {0, 5},
         3},
    };
    Launch();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Deleting first gives the absent case no key at all, and keeps one case's text from
        // reaching the next.
        prefs.DeleteKey("locationStatus");
        if (c.stored) prefs.SetString("locationStatus", *c.stored);
        player->SurvivalStatusDatas = {};
        // This score and star exist only in memory, so they reveal whether the read replaced the
        // status.
        player->SurvivalStatusDatas[0] = Status(0, 12, 1);
        player->GetSurvivalStatus();
        EXPECT_EQ(Keys(player->SurvivalStatusDatas), c.keys);
        EXPECT_EQ(player->SurvivalStatusDatas[0].MaxScore, 12);  // never wiped by a bad entry
        EXPECT_EQ(player->_countStars, c.stars);
    }
}

// UpdateStats takes the score from the overall best and derives the rank id from its square root,
// cut to a whole number.
TEST_F(RecordsProfile, RankIdFollowsTheRootOfTheOverallBest) {
    struct Case {
        std::int32_t score;
        std::int32_t rankId;
        const char* rankName;
    };
    // The root of 24 is about 4.9 and gives 4, and 99 still gives 9 where 100 gives 10. A negative
    // score gives 0 instead of a failed root. An id without a row in the rank table has an empty
    // name.
    const std::vector<Case> cases = {
        {0, 0, ""},        {1, 1, "Digger"},  {24, 4, ""},
        {99, 9, "Keeper"}, {100, 10, "Bane"}, {-4, 0, ""},
    };
    Launch();
    app->LoadData();
    // A fresh profile gets the training status and zero totals.
    player->UpdateStats();
    EXPECT_EQ(Keys(player->SurvivalStatusDatas), (std::vector<std::int32_t>{0}));
    EXPECT_EQ(player->_countStars, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        // The score is passed on unchanged even when negative: -4 stays -4 while its rank id is 0.
        player->AllStatusData.MaxScore = c.score;
        player->UpdateStats();
        EXPECT_EQ(player->_score, c.score);
        EXPECT_EQ(player->_rankId, c.rankId);
        EXPECT_EQ(player->CalcRank().Name, c.rankName);
    }
}

// The level's record goes out first, its accepted best is registered, and only then is the overall
// total sent. The order matters because the total is summed from registered bests.
TEST_F(RecordsProfile, ANewBestIsLoggedRegisteredWithItsStarsAndReleasesTheOverallLog) {
    Launch();
    Frames();
    Selvo::APIController::IsAppSessionInitialized = true;
    // The rank arrives in two forms, as bare digits for a level and with quotes inside the text
    // for "All"; both must be read as numbers.
    server = [](const std::string& task, const Selvo::WebForm& query) {
        if (task == "AppRecord") return Ok({{"Rank", query.Get("Name") == "All" ? "\"6\"" : "4"}});
        return Ok(Json::array());
    };
    player->CreateSurvivalStatus(1);
    // The stored best equals the first score played, so the comparison is tested at its edge: 100
    // sends nothing, 101 does.
    player->SurvivalStatusDatas[1].MaxScore = 100;
    player->AdventureStatusDatas[2].MaxScore = 30;

    LevelSettingsData level = MakeLevel(Mode::Survival, 1, 100);
    player->CompleteLevel(level, 0);
    Frames(5);
    EXPECT_EQ(Sent("AppRecord"), 0u) << "an equal score is no new best";
    EXPECT_FALSE(Player::LogRecordFinished);

    level.Score = 101;
    player->CompleteLevel(level, 0);
    level.Score = 5;  // the next run must not change what was sent and registered
    // The flag rises once the overall record is done too, so both requests can be checked
    // afterwards.
    ASSERT_TRUE(harness.StepUntil([] { return Player::LogRecordFinished; }, 20));
    Frames(5);
    // The total is 101 + 30 = 131. Summed before the new best was registered, it would be 100 + 30
    // = 130.
    const auto records = Queries("AppRecord");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].Get("Name"), "Survival_1");
    EXPECT_EQ(records[0].Get("Value"), "101");
    EXPECT_EQ(records[1].Get("Name"), "All");
    EXPECT_EQ(records[1].Get("Value"), "131") << "the new best and Adventure 2";

    const PerformanceData& status = player->SurvivalStatusDatas[1];
    EXPECT_EQ(status.MaxScore, 101);
    EXPECT_EQ(status.Stars, 3);
    EXPECT_EQ(status.Rank, 4);
    EXPECT_EQ(player->AllStatusData.MaxScore, 131);
    EXPECT_EQ(player->AllStatusData.Rank, 6);
    // Registering a best also saves it, since the test makes no Save call of its own.
    EXPECT_NE(prefs.GetString("locationStatus").find(R"("MaxScore":"101")"), std::string::npos);
}

// No server is scripted, so with a session the requests go out and get no answer, and without one
// the overall record is not sent. Either way the flag must rise, or whatever waits for it would
// wait on.
TEST_F(RecordsProfile, ANewBestTheServerNeverAcceptedIsNotRegisteredButReleasesThePanel) {
    Launch();
    Frames();
    struct Case {
        const char* name;
        bool session;
    };
    for (const Case c : {Case{"no session", false}, Case{"server unreachable", true}}) {
        SCOPED_TRACE(c.name);
        Selvo::APIController::IsAppSessionInitialized = c.session;
        // Left true by the first case, the flag would end the second case's wait at once.
        Player::LogRecordFinished = false;
        // Entries left from the first case would hide whether the second one queued its own.
        RecordOutbox::Clear();
        transport->sent.clear();
        player->CreateSurvivalStatus(1);
        player->SurvivalStatusDatas[1].MaxScore = 10;
        player->CompleteLevel(MakeLevel(Mode::Survival, 1, 50), 0);
        ASSERT_TRUE(harness.StepUntil([] { return Player::LogRecordFinished; }, 20));
        Frames(3);
        EXPECT_EQ(Sent("AppRecord", "All"), c.session ? 1u : 0u);
        EXPECT_EQ(player->SurvivalStatusDatas[1].MaxScore, 10);
        // Both records wait for the server, as they were sent.
        EXPECT_TRUE(Player::LogRecordQueued);
        const auto waiting = RecordOutbox::Entries();
        ASSERT_EQ(waiting.size(), 2u);
        EXPECT_EQ(waiting[0].name, "Survival_1");
        EXPECT_EQ(waiting[0].value, "50");
        EXPECT_EQ(waiting[1].name, "All");
        // The total counts registered bests only. The 50 was not accepted, so the sum still uses
        // the old 10.
        EXPECT_EQ(waiting[1].value, "10");
    }
}

TEST_F(RecordsProfile, AnEventRunIsLoggedOnlyAboveTheStoredEventBest) {
    Launch();
    Frames();
    Selvo::APIController::IsAppSessionInitialized = true;
    server = [](const std::string&, const Selvo::WebForm&) { return Ok(); };
    player->EventStatusDatas[5].MaxScore = 300;
    struct Case {
        std::int32_t eventId;
        std::int32_t score;
        bool logged;
    };
    // The score must be above the stored best: 300 equals it and is not sent, 301 is. Event 6 has
    // no stored best, so 1 is enough. Event id 0 sends nothing even with 999, as it stands for a
    // run outside an event.
    for (const Case c : {Case{5, 250, false}, Case{5, 300, false}, Case{5, 301, true},
                         Case{6, 1, true}, Case{0, 999, false}}) {
        SCOPED_TRACE(c.score);
        transport->sent.clear();
        // Adventure 1 already holds a higher best, so only the event log may go out.
        player->AdventureStatusDatas[1].MaxScore = 100000;
        player->CompleteLevel(MakeLevel(Mode::Adventure, 1, c.score), c.eventId);
        Frames(3);
        const auto records = Queries("AppRecord");
        ASSERT_EQ(records.size(), c.logged ? 1u : 0u);
        if (c.logged) {
            EXPECT_EQ(records[0].Get("Name"), "Event_" + std::to_string(c.eventId));
            EXPECT_EQ(records[0].Get("Value"), std::to_string(c.score));
        }
    }
    EXPECT_EQ(player->EventStatusDatas[5].MaxScore, 300) << "event bests come only from fetches";
}

// A start log carries the run name as its Value, while a win log puts it in the Name, with "_Win"
// added, and the score in the Value.
TEST_F(RecordsProfile, RunLogsCarryTheRunNameAndThePushToken) {
    Launch();
    Frames();
    server = [](const std::string&, const Selvo::WebForm&) { return Ok(); };
    Player::PushTokenSource = [] { return std::string("tok-1"); };
    player->StartCoroutine(player->LogStartRun("Adventure_3"));
    player->StartCoroutine(player->LogLevelCompletion(3, 77, Mode::Adventure));
    Frames(3);
    const auto logs = Queries("AppLog");
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_EQ(logs[0].Get("Value"), "Adventure_3");
    EXPECT_EQ(logs[0].Get("Name"), "Start");
    EXPECT_EQ(logs[1].Get("Name"), "Adventure_3_Win");
    EXPECT_EQ(logs[1].Get("Value"), "77");
    // The token travels in the request body, while Name and Value are read from the query, so the
    // body is parsed separately.
    for (const auto& spec : transport->sent) {
        if (QueryOf(spec).Get("task") == "AppLog") {
            EXPECT_EQ(Selvo::WebForm::Parse(spec.body).Get("Data[firebase_token]"), "tok-1");
        }
    }
}

// CompleteLevel comes before WinLevel, the order used when a level ends. A score of 0 still leaves
// a status that can be marked as defeated.
TEST_F(RecordsProfile, WinLevelMarksTheStatusAndTheNextSaveKeepsIt) {
    Launch();
    player->CompleteLevel(MakeLevel(Mode::Survival, 3, 0), 0);
    player->WinLevel(3, Mode::Survival);
    player->CompleteLevel(MakeLevel(Mode::Adventure, 2, 0), 0);
    player->WinLevel(2, Mode::Adventure);
    EXPECT_TRUE(player->SurvivalStatusDatas[3].Defeated);
    EXPECT_TRUE(player->AdventureStatusDatas[2].Defeated);
    // The status carries its level's id itself, not only as the map key.
    EXPECT_EQ(player->AdventureStatusDatas[2].AdventureId, 2);
    player->Save();
    // Emptied so that the Defeated mark checked below must come from the saved text.
    player->SurvivalStatusDatas = {};
    player->GetSurvivalStatus();
    EXPECT_TRUE(player->SurvivalStatusDatas[3].Defeated);
}

TEST_F(RecordsProfile, ResetDataEmptiesTheLevelStatisticsOnly) {
    Launch();
    player->SurvivalStatusDatas[3] = Status(3, 140, 2);
    player->AdventureStatusDatas[1].MaxScore = 70;
    player->AllStatusData.MaxScore = 400;
    player->EventStatusDatas[7].MaxScore = 55;
    // Sets the values the reset is measured against: two stars from level 3, and rank 20 as the
    // root of 400.
    player->UpdateStats();
    ASSERT_EQ(player->_rankId, 20);
    player->ResetData();
    EXPECT_TRUE(player->SurvivalStatusDatas.empty());
    EXPECT_TRUE(player->AdventureStatusDatas.empty());
    EXPECT_EQ(player->AllStatusData.MaxScore, 400);
    EXPECT_EQ(player->EventStatusDatas[7].MaxScore, 55);
    EXPECT_EQ(prefs.GetInt("level"), 0);
    EXPECT_EQ(prefs.GetInt("_countStars"), 2);
    // The emptied map is written out too, so the old level 3 does not return at the next read.
    EXPECT_EQ(prefs.GetString("locationStatus"), "{}");
}

// Local data is erased at once, then a new user is asked for, and the Profile scene opens whether
// or not an answer comes.
TEST_F(RecordsProfile, DeleteAppUserForgetsTheUserAndOpensTheProfileWhateverTheServerSays) {
    harness.Register("Profile", [](engine::Scene&) {});
    struct Case {
        const char* name;
        bool reachable;
        std::string newName;
    };
    Launch();
    Frames();
    for (const Case& c : {Case{"server unreachable", false, ""}, Case{"new user", true, "Ivy"}}) {
        SCOPED_TRACE(c.name);
        server = [&c](const std::string& task, const Selvo::WebForm&) -> Json {
            if (!c.reachable) return nullptr;
            if (task == "CreateAppUser")
                return Ok({{"AppUserId", 8}, {"Username", c.newName}, {"Passcode", "p-8"}});
            return Ok(Json::array());
        };
        // Leaving Profile between the cases matters: otherwise the wait for that scene would
        // already be met in the second one.
        harness.Load("Menu", [](engine::Scene&) {});
        Selvo::PlayerController::Set("LevelsUnlocked", 3);
        player->Username = "Bob";
        player->SurvivalStatusDatas[3] = Status(3, 140, 2);
        player->AllStatusData.MaxScore = 400;
        player->EventStatusDatas[7].MaxScore = 55;
        player->DeleteAppUser();
        // No frame has run since the call, so these checks show that erasing does not wait for the
        // server.
        EXPECT_TRUE(player->Username.empty());
        EXPECT_EQ(player->AllStatusData.MaxScore, 0);
        EXPECT_FALSE(prefs.HasKey("LevelsUnlocked"));
        EXPECT_EQ(prefs.GetString("locationStatus"), "{}");
        ASSERT_TRUE(harness.StepUntil(
            [] { return Selvo::SceneController::GetActiveSceneName() == "Profile"; }, 20));
        // With no answer the name stays empty; with one, the new name reaches both the player and
        // the preferences. Event bests outlive the deletion in both cases.
        EXPECT_EQ(player->Username, c.newName);
        EXPECT_EQ(Selvo::PlayerController::GetPref("username"), c.newName);
        EXPECT_EQ(player->EventStatusDatas[7].MaxScore, 55);
    }
    // The passcode from the answer ends up in the secret store.
    EXPECT_EQ(secrets.Get("passcode"), "p-8");
}

// The rename form's outcome, as the profile screen shows it.
class RenameForm : public engine::Behaviour, public UsernameFeedback {
  public:
    void NameChangedSucessfully() override { outcome = "ok"; }
    void NameChangeError(const std::string& errorMessage) override { outcome = errorMessage; }
    // Empty until an answer is reported, then "ok" or the error text; a later answer replaces it.
    std::string outcome;
};

// A refusal passes the server's text to the form and leaves the name alone. Success takes the name
// from the answer and stores it.
TEST_F(RecordsProfile, RenameReportsTheServersAnswerToTheForm) {
    Launch();
    Frames();
    auto* form = engine::GameObject::Create("Form")->AddComponent<RenameForm>();
    server = [](const std::string& task, const Selvo::WebForm& query) {
        if (task != "ChangeUsername") return Ok(Json::array());
        if (query.Get("Username") == "Taken") return Fail("Username is already taken");
        return Ok({{"Username", query.Get("Username")}});
    };
    player->StartCoroutine(player->ChangeUsername("Taken", form));
    Frames(3);
    EXPECT_EQ(form->outcome, "Username is already taken");
    EXPECT_EQ(player->Username, "Bob");

    // The ampersand separates fields in a query, so this name arrives whole only if it is encoded
    // when sent.
    player->StartCoroutine(player->ChangeUsername("Bob & Co", form));
    Frames(3);
    EXPECT_EQ(form->outcome, "ok");
    EXPECT_EQ(player->Username, "Bob & Co");
    EXPECT_EQ(Selvo::PlayerController::GetPref("username"), "Bob & Co");

    // A form gone before the answer arrives hears nothing, and nothing breaks.
    transport->pollsBeforeDone = 2;
    // The answer now needs extra polls, so the form is destroyed while the request is still under
    // way. The rename must finish without it.
    player->StartCoroutine(player->ChangeUsername("Later", form));
    engine::Destroy(form->gameObject());
    Frames(5);
    EXPECT_EQ(player->Username, "Later");
}

}  // namespace
}  // namespace Korvane::Cryptsum::testing

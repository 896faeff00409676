// The shipped tables, the player's own records and the board fetches, on a
// scripted server.
#include <functional>
#include <string>
#include <vector>

#include "content/AssetPaths.h"
#include "content/GameData.h"
#include "records/RecordsFixture.h"

namespace Korvane::Cryptsum::testing {
namespace {

using Mode = LevelSettingsData::Mode;

// A template because the tables, boards and status maps hold different value types. The ids come
// in the map's own order, so the checks cover order as well as content.
template <class Map>
std::vector<std::int32_t> Keys(const Map& map) {
    std::vector<std::int32_t> keys;
    for (const auto& entry : map) keys.push_back(entry.first);
    return keys;
}

// One record in the form the server sends. The value is raw JSON so that a test can pass a number,
// a string or a string with quotes inside. No Rank is set; a test that needs one adds it to the
// row.
Json Row(const std::string& name, Json value, const std::string& username = "Bob") {
    return Json{{"Id", 1},
                {"AppUserId", 2},
                {"AppId", 1},
                {"Time", 1700000000},
                {"TimeUpdated", 1700000100},
                {"Name", name},
                {"Value", std::move(value)},
                {"Username", username},
                {"Country", "null"},
                {"Data", Json::object()}};
}

// Builds a board answer from user and score pairs. The rows hold no rank, so a player's place can
// only come from the position in the list.
Json Board(const std::vector<std::pair<std::string, int>>& rows) {
    Json list = Json::array();
    for (const auto& [user, value] : rows)
        list.push_back(Row("board", std::to_string(value), user));
    return list;
}

using RecordsFetch = RecordsFixture;

// LoadData fills the static tables once and ignores later calls until the class state is reset.
TEST_F(RecordsFetch, TablesLoadOnceInDocumentOrderAndTemplatesAreRegistered) {
    Launch();
    // Both templates are set before the first frames, because loading registers them under the
    // names looked up below.
    app->_performanceDisplay = engine::Prefab{"Card", nullptr};
    app->_scoreboardEntry = engine::Prefab{"Row", nullptr};
    Frames();
    ASSERT_TRUE(AppController::IsLoaded);
    // The ids stand as the table lists them; sorted they would be 0, 1, 3.
    EXPECT_EQ(Keys(AppController::SurvivalDict), (std::vector<std::int32_t>{0, 3, 1}));
    EXPECT_EQ(Keys(AppController::AdventureDict), (std::vector<std::int32_t>{1, 2}))
        << "an object's values in order";
    EXPECT_EQ(AppController::SurvivalDict.at(1).FiveStarsScore, 240);
    EXPECT_EQ(AppController::FindRank(9).Name, "Keeper");
    // A rank with no row comes back as a default one with id 0, not as a failure.
    EXPECT_EQ(AppController::FindRank(2).Id, 0);
    ASSERT_NE(AppController::FindTemplate("performanceDisplay"), nullptr);
    EXPECT_EQ(AppController::FindTemplate("performanceDisplay")->name, "Card");
    EXPECT_EQ(AppController::FindTemplate("scoreboardEntry")->name, "Row");

    PerformanceData status;
    status.SurvivalId = 3;
    ASSERT_NE(status.CalcSurvivalData(), nullptr);
    EXPECT_EQ(status.CalcSurvivalData()->Name, "Deep");
    // An id without a row gives null, so a caller must check the pointer before using it.
    status.AdventureId = 9;
    EXPECT_EQ(status.CalcAdventureData(), nullptr);

    // The tables are already loaded, so this new text is not read and level 7 does not appear.
    app->_survivalData = R"([{"Id": 7}])";
    app->LoadData();
    EXPECT_EQ(Keys(AppController::SurvivalDict), (std::vector<std::int32_t>{0, 3, 1}));

    // A repeated id keeps the first record.
    AppController::ResetClassState();
    app->_survivalData = R"([{"Id": 1, "Name": "first"}, {"Id": 1, "Name": "second"}])";
    // This call reads the new text only because ResetClassState ran just before it.
    app->LoadData();
    EXPECT_EQ(AppController::SurvivalDict.at(1).Name, "first");
}

// Ties the shipped levels to the shipped tables: a level without a row would have no thresholds to
// work out its stars from.
TEST_F(RecordsFetch, TheShippedTablesDefineEveryPlayableLevel) {
    std::vector<DataProblem> problems;
    ASSERT_TRUE(GameData::LoadShared(AssetPaths::BuiltInAssetsDirectory(), &problems));
    Launch();
    app->_survivalData.clear();  // taken from the shared data set
    app->_adventureData.clear();
    app->_playerRankData.clear();
    app->LoadData();
    ASSERT_FALSE(AppController::PlayerRankDict.empty());
    // With no levels the loop below would pass without checking anything.
    ASSERT_FALSE(GameData::Shared()->Levels().empty());
    for (const auto& level : GameData::Shared()->Levels()) {
        SCOPED_TRACE(level->name);
        const auto& table = level->LevelMode == Mode::Survival ? AppController::SurvivalDict
                                                               : AppController::AdventureDict;
        // Must stop the test here, since the at() calls below throw for an id that is missing.
        ASSERT_TRUE(table.contains(level->Id));
        // A new best gets its stars from that row.
        LevelSettingsData run = *level;
        // Exactly the threshold, to show that reaching it is enough for five stars. The score is
        // set on a copy, so the shared level stays as loaded.
        run.Score = table.at(level->Id).FiveStarsScore;
        auto& statuses = level->LevelMode == Mode::Survival ? player->SurvivalStatusDatas
                                                            : player->AdventureStatusDatas;
        player->RegisterScore(run, statuses);
        EXPECT_EQ(statuses[level->Id].Stars, 5);
    }
}

// Each record name is split into a kind and an id and filed in the matching statistics. A row that
// cannot be placed is skipped and the rest still count.
TEST_F(RecordsFetch, OwnRecordsRebuildTheStatistics) {
    // The good rows give their values in three forms: digits as text, a plain number, and text
    // with quotes inside.
    Json rows = Json::array({Row("Survival_3", "140"), Row("Adventure_2", 0), Row("All", 900),
                             Row("Event_7", "\"55\""),
                             // skipped: unknown level, unknown prefix, bad id, bad value, no name
                             Row("Survival_4", "10"), Row("Bonus_1", "10"), Row("Survival_x", "10"),
                             Row("Survival_1", "abc"), Json{{"Value", "10"}}});
    rows[0]["Rank"] = 2;
    // Answers only a request for Bob's records with a limit of 1000. Anything else fails, so the
    // wait below also checks what was asked.
    server = [&rows](const std::string& task, const Selvo::WebForm& query) {
        if (task == "FetchRecords" && query.Get("AppUsername") == "Bob" &&
            query.Get("Limit") == "1000")
            return Ok(rows);
        return Fail("unexpected");
    };
    Launch();
    Frames();
    Selvo::APIController::IsAppSessionInitialized = true;
    ASSERT_TRUE(harness.StepUntil([this] { return player->IsLoaded; }, 20));

    // Only level 3 came from a usable row, and the training status 0 is added after it. Survival_1
    // is a known level, but its unreadable value leaves it without a status.
    EXPECT_EQ(Keys(player->SurvivalStatusDatas), (std::vector<std::int32_t>{3, 0}));
    const PerformanceData& survival = player->SurvivalStatusDatas[3];
    EXPECT_EQ(survival.SurvivalId, 3);
    EXPECT_EQ(survival.MaxScore, 140);
    EXPECT_TRUE(survival.Defeated);
    EXPECT_EQ(survival.Stars, 3);
    EXPECT_EQ(survival.Rank, 2) << "the server's rank of the record";
    ASSERT_EQ(Keys(player->AdventureStatusDatas), (std::vector<std::int32_t>{2}));
    EXPECT_EQ(player->AdventureStatusDatas[2].MaxScore, 0);
    // A best of 0 creates the status but does not count as a win, unlike the 140 above.
    EXPECT_FALSE(player->AdventureStatusDatas[2].Defeated);
    // Worked out from the table row itself, so the check holds if the row's thresholds change.
    EXPECT_EQ(player->AdventureStatusDatas[2].Stars,
              AppController::AdventureDict.at(2).CalcStars(0, true));
    EXPECT_EQ(player->AllStatusData.MaxScore, 900);
    EXPECT_EQ(player->AllStatusData.Stars, 0);
    EXPECT_EQ(player->EventStatusDatas[7].MaxScore, 55);
    EXPECT_EQ(player->EventStatusDatas[7].Stars, 0);
    EXPECT_EQ(player->_score, 900);
    // The root of the overall 900 is 30.
    EXPECT_EQ(player->_rankId, 30);
    EXPECT_EQ(player->_countStars, 3);
}

TEST_F(RecordsFetch, OwnRecordsWithNoAnswerFallBackToTheLocalSave) {
    // Rank and AdventureId are missing from this entry; it is still restored with the fields it
    // has.
    prefs.SetString("locationStatus",
                    R"({"1":{"SurvivalId":"1","Defeated":"True","MaxScore":"70","Stars":"3"}})");
    Launch();
    Frames();
    Selvo::APIController::IsAppSessionInitialized = true;  // server is null: no answer
    ASSERT_TRUE(harness.StepUntil([this] { return player->IsLoaded; }, 20));
    EXPECT_EQ(player->SurvivalStatusDatas[1].MaxScore, 70);
    EXPECT_EQ(player->_countStars, 3);
}

// A board is keyed by place, starting at 1. The player is found by username, and that place is
// copied into the level's status.
TEST_F(RecordsFetch, ABoardNumbersItsRowsAndRanksThePlayer) {
    Launch("B");
    Frames();
    Json answer = Board({{"A", 300}, {"B", 200}, {"C", 100}});
    // The answer is captured by reference, so assigning it later changes what the next fetch
    // receives. A request without a Name is for the player's own records and gets an empty list.
    server = [&answer](const std::string&, const Selvo::WebForm& query) {
        return query.Get("Name").empty() ? Ok(Json::array()) : Ok(answer);
    };
    app->StartCoroutine(app->FetchSurvivalRecords(3));
    // Later waits in this test rely on the flag being down when a fetch starts; otherwise they
    // would end on the previous fetch's result.
    EXPECT_FALSE(AppController::IsSurvivalFetched);
    ASSERT_TRUE(harness.StepUntil([] { return AppController::IsSurvivalFetched; }, 20));
    EXPECT_EQ(Sent("FetchRecords", "Survival_3"), 1u);
    const auto& board = AppController::SurvivalRecordDict.at(3);
    ASSERT_EQ(Keys(board), (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(board.at(1).Username, "A");
    EXPECT_EQ(board.at(1).Score, 300);
    EXPECT_EQ(board.at(3).Rank, 3);
    EXPECT_EQ(board.at(2).Country, "") << "\"null\" shows as no country";
    EXPECT_EQ(board.at(2).TimeUpdated, 1700000100);
    EXPECT_EQ(player->SurvivalStatusDatas[3].Rank, 2);
    // The second argument picks the kind of board: 0 here for survival, 1 below for adventure.
    EXPECT_EQ(player->ReturnPlayerRank(3, 0, false), 2);

    // Not on the board: rank 0, with a status made for the level.
    app->StartCoroutine(app->FetchSurvivalRecords(1));
    ASSERT_TRUE(harness.StepUntil([] { return AppController::IsSurvivalFetched; }, 20));
    // The answer still lists A, B and C, so under this name the player is on none of its rows.
    player->Username = "Z";
    app->StartCoroutine(app->FetchAdventureRecords(1));
    ASSERT_TRUE(harness.StepUntil([] { return AppController::IsAdventureFetched; }, 20));
    EXPECT_EQ(player->AdventureStatusDatas[1].Rank, 0);
    EXPECT_EQ(player->AdventureStatusDatas[1].Stars, 0);
    EXPECT_EQ(player->ReturnPlayerRank(1, 1, false), 0);
    EXPECT_EQ(player->ReturnPlayerRank(9, 1, false), 0) << "no board fetched";

    // A board that shrank keeps the rows beyond its new length.
    answer = Board({{"A", 5}, {"B", 4}, {"C", 3}, {"D", 2}, {"E", 1}});
    app->StartCoroutine(app->FetchSurvivalRecords(3));
    ASSERT_TRUE(harness.StepUntil([] { return AppController::IsSurvivalFetched; }, 20));
    answer = Board({{"X", 9}, {"Y", 8}, {"Z", 7}});
    app->StartCoroutine(app->FetchSurvivalRecords(3));
    ASSERT_TRUE(harness.StepUntil([] { return AppController::IsSurvivalFetched; }, 20));
    // Places 1 to 3 now hold X, Y and Z, while 4 and 5 still hold D and E from the longer answer.
    // The player was renamed Z above and so ranks third.
    const auto& refilled = AppController::SurvivalRecordDict.at(3);
    ASSERT_EQ(Keys(refilled), (std::vector<std::int32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(refilled.at(3).Username, "Z");
    EXPECT_EQ(refilled.at(4).Username, "D");
    EXPECT_EQ(player->SurvivalStatusDatas[3].Rank, 3);
}

// The local total adds the level bests, 80 + 70 = 150, without the training score. A fetched 120
// loses to it, a fetched 400 replaces it.
TEST_F(RecordsFetch, TheOverallBoardKeepsTheLargerOfServerAndLocalTotals) {
    Launch();
    Frames();
    player->SurvivalStatusDatas[0].MaxScore = 50;  // training: not counted
    // Level 2 has no row in the survival table, yet its best counts towards the total.
    player->SurvivalStatusDatas[2].MaxScore = 80;
    player->AdventureStatusDatas[1].MaxScore = 70;
    int overall = 120;
    server = [&overall](const std::string&, const Selvo::WebForm& query) {
        if (query.Get("Name") != "All") return Ok(Json::array());
        return Ok(Board({{"A", 1000}, {"Bob", overall}}));
    };
    for (const auto& [fetched, expected] : {std::pair{120, 150}, std::pair{400, 400}}) {
        overall = fetched;
        app->StartCoroutine(app->FetchAllRecords());
        ASSERT_TRUE(harness.StepUntil([] { return AppController::IsAllFetched; }, 20));
        EXPECT_EQ(player->AllStatusData.MaxScore, expected);
        // The place is taken from the board even when the local total was the larger one.
        EXPECT_EQ(player->AllStatusData.Rank, 2);
    }
    // A player missing from the overall board keeps the earlier total and rank, whereas a level
    // board sets the rank to 0.
    player->Username = "Nobody";
    app->StartCoroutine(app->FetchAllRecords());
    ASSERT_TRUE(harness.StepUntil([] { return AppController::IsAllFetched; }, 20));
    EXPECT_EQ(player->AllStatusData.MaxScore, 400);
    EXPECT_EQ(player->AllStatusData.Rank, 2);
}

// Three outcomes of a fetch: rows fill the board and the rank, no answer stores nothing, and an
// answer without rows leaves an empty board. Only the first raises the fetched flag.
TEST_F(RecordsFetch, EventBoardsAndAnswersWithoutRows) {
    Launch();
    Frames();
    std::string mode = "rows";
    server = [&mode](const std::string&, const Selvo::WebForm& query) -> Json {
        if (query.Get("Name").empty()) return Ok(Json::array());
        if (mode == "none") return nullptr;
        if (mode == "no payload") return Fail("Server Error");
        return Ok(Board({{"A", 10}, {"Bob", 5}}));
    };
    app->StartCoroutine(app->FetchEventRecords(7));
    ASSERT_TRUE(harness.StepUntil([] { return AppController::IsEventFetched; }, 20));
    EXPECT_EQ(player->EventStatusDatas[7].Rank, 2);
    EXPECT_EQ(Keys(player->SurvivalStatusDatas), (std::vector<std::int32_t>{}));

    mode = "none";
    app->StartCoroutine(app->FetchEventRecords(8));
    // A fixed number of frames, because the flag is not expected to rise and cannot be waited for.
    Frames(5);
    // It was true after event 7, so starting a new fetch has lowered it.
    EXPECT_FALSE(AppController::IsEventFetched);
    EXPECT_FALSE(AppController::EventRecordDict.contains(8));
    EXPECT_FALSE(player->EventStatusDatas.contains(8));

    mode = "no payload";
    app->StartCoroutine(app->FetchEventRecords(9));
    Frames(5);
    EXPECT_FALSE(AppController::IsEventFetched);
    // Here the server did answer, so the board exists but is empty, and no status is made for the
    // event.
    ASSERT_TRUE(AppController::EventRecordDict.contains(9));
    EXPECT_TRUE(AppController::EventRecordDict.at(9).empty());
    EXPECT_FALSE(player->EventStatusDatas.contains(9));
}

// Every routine of the profile and the table keeper that meets an expired
// session renews it once and then runs again from its start, and the answer to
// the second sending is the one taken. Without an API client to renew with, a
// board fetch ends there and stores nothing.
TEST_F(RecordsFetch, AnExpiredSessionIsRenewedOnceAndTheRoutineRunsAgain) {
    Selvo::PlayerController::Set("passcode", "0123456789abcdef");
    Launch();
    auto* api = player->gameObject()->AddComponent<Selvo::APIController>();
    api->baseAPIURL = "http://api.test/api?v=1";
    // The next request with this task and Name is refused once.
    std::string refusedTask, refusedName;
    server = [&](const std::string& task, const Selvo::WebForm& query) -> Json {
        if (task == "Authorize") return Ok({{"SessionId", 7}, {"AppUserId", 3}});
        if (task == refusedTask && query.Get("Name") == refusedName) {
            // Cleared before answering, so the same request is accepted when it is sent again.
            refusedTask.clear();
            return Fail("Not Authorized");
        }
        if (task == "AppRecord") return Ok({{"Rank", "2"}});
        if (task == "FetchRecords")
            return Ok(query.Get("Name").empty() ? Json::array({Row("Survival_3", "60")})
                                                : Board({{"A", 90}, {"Bob", 80}}));
        return Ok();
    };
    // The start-up requests must be over before any are counted.
    ASSERT_TRUE(harness.StepUntil([&] { return player->IsLoaded; }, 200));
    // Matches the name exactly, so an empty name counts only requests without one, as the player's
    // own records need.
    auto sent = [&](const std::string& task, const std::string& name) {
        size_t n = 0;
        for (const auto& query : Queries(task)) n += query.Get("Name") == name;
        return n;
    };

    struct Case {
        const char* task;
        const char* name;
        std::function<void()> start;
        // The second answer was taken; unset for a log that stores nothing.
        std::function<bool()> taken;
    };
    // The order matters. The last case plays the same 100 that the Survival_1 record case
    // registered, which is no new best, so the event record goes out alone.
    const Case cases[] = {
        {"FetchRecords", "",
         [&] {
             // The start-up fetch already stored 60 for level 3; clearing it means the value can
             // only come from the repeated request.
             player->SurvivalStatusDatas.clear();
             player->StartCoroutine(player->FetchRecords());
         },
         [&] { return player->SurvivalStatusDatas[3].MaxScore == 60; }},
        {"FetchRecords", "Survival_1", [&] { app->StartCoroutine(app->FetchSurvivalRecords(1)); },
         [&] { return AppController::IsSurvivalFetched && player->CalcSurvivalRank(1) == 2; }},
        {"AppLog", "Start", [&] { player->StartCoroutine(player->LogStartRun("Adventure_1")); },
         nullptr},
        {"AppLog", "Survival_1_Win",
         [&] { player->StartCoroutine(player->LogLevelCompletion(1, 50, Mode::Survival)); },
         nullptr},
        {"AppRecord", "Survival_1",
         [&] { player->CompleteLevel(MakeLevel(Mode::Survival, 1, 100), 0); },
         [&] {
             return Player::LogRecordFinished && player->SurvivalStatusDatas[1].MaxScore == 100 &&
                    player->SurvivalStatusDatas[1].Rank == 2;
         }},
        {"AppRecord", "All",
         [&] {
             // The earlier Survival_1 case also sent the overall record and set this rank to 2, so
             // it is zeroed to show the new answer arriving.
             player->AllStatusData.Rank = 0;
             player->StartCoroutine(player->LogRecord());
         },
         [&] { return player->AllStatusData.Rank == 2; }},
        {"AppRecord", "Event_4",
         [&] { player->CompleteLevel(MakeLevel(Mode::Survival, 1, 100), 4); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.task) + " " + c.name);
        Frames(10);  // what the case before set going has ended
        const size_t renewals = Sent("Authorize");
        const size_t before = sent(c.task, c.name);
        // Set just before the start, so the refusal falls on this case's own request.
        refusedTask = c.task;
        refusedName = c.name;
        c.start();
        // Two more sendings are expected: the refused one and its repeat.
        ASSERT_TRUE(harness.StepUntil(
            [&] { return sent(c.task, c.name) == before + 2 && (!c.taken || c.taken()); }, 100));
        // Extra frames would let a third sending or a second renewal show up in the counts below.
        Frames(10);
        EXPECT_EQ(sent(c.task, c.name), before + 2);
        EXPECT_EQ(Sent("Authorize") - renewals, 1u);
    }

    // From here on there is no client to renew with; the frames after it let the removal take
    // effect.
    engine::Destroy(api);
    Frames();
    refusedTask = "FetchRecords";
    refusedName = "Adventure_2";
    const size_t renewals = Sent("Authorize");
    app->StartCoroutine(app->FetchAdventureRecords(2));
    Frames(10);
    // One sending, refused and not repeated, with no renewal tried. The board is not even created
    // empty, unlike after an answer without rows.
    EXPECT_EQ(sent("FetchRecords", "Adventure_2"), 1u);
    EXPECT_EQ(Sent("Authorize"), renewals);
    EXPECT_FALSE(AppController::IsAdventureFetched);
    EXPECT_FALSE(AppController::AdventureRecordDict.contains(2));
}

}  // namespace
}  // namespace Korvane::Cryptsum::testing

// What waits in the outbox and how it goes out, on a scripted server: the
// order, a refused entry, an entry with no answer, the bound, and a win kept
// through a kill of the game.
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/SceneManager.h"
#include "platform/desktop/SqlitePreferenceStore.h"
#include "records/RecordOutbox.h"
#include "records/RecordsFixture.h"
#include "support/LogCapture.h"

namespace Korvane::Cryptsum::testing {
namespace {

using Mode = LevelSettingsData::Mode;

std::vector<std::string> Waiting() {
    std::vector<std::string> names;
    for (const auto& entry : RecordOutbox::Entries())
        names.push_back(entry.name + "=" + entry.value);
    return names;
}

class RecordsOutbox : public RecordsFixture {
  protected:
    void TearDown() override {
        RecordOutbox::bound = RecordOutbox::kDefaultBound;
        RecordsFixture::TearDown();
    }
    // What the level manager does when a level ends.
    void FinishLevel(LevelSettingsData level) {
        Player::LogRecordFinished = false;
        player->CompleteLevel(level, 0);
        player->WinLevel(level.Id, level.LevelMode);
        player->StartCoroutine(player->LogLevelCompletion(level.Id, level.Score, level.LevelMode));
    }
    bool Drained(double seconds = 20) {
        return harness.StepUntil([] { return RecordOutbox::IsEmpty(); }, seconds);
    }
};

// Entries go oldest first, one at a time: while the server does not answer,
// the first one stays and nothing behind it is tried; a refused one is dropped
// with a log line and the ones behind it still go; an accepted level record
// registers its best with the stars and the rank of the answer.
TEST_F(RecordsOutbox, EntriesGoInOrderAndARefusedOneDoesNotBlockTheOthers) {
    RecordOutbox::KeepRecord("Survival_1", 90);
    RecordOutbox::KeepLog("Survival_1_Win", "90", Json{{"firebase_token", ""}, {"id", "a1"}});
    RecordOutbox::KeepRecord("Adventure_1", 70);
    RecordOutbox::KeepRecord("All", 90);
    bool up = false;
    server = [&up](const std::string& task, const Selvo::WebForm& query) -> Json {
        if (task == "FetchRecords") return Ok(Json::array());
        if (!up) return nullptr;
        if (task == "AppRecord" && query.Get("Name") == "Survival_1") return Fail("Invalid Value");
        if (task == "AppRecord") return Ok({{"Rank", query.Get("Name") == "All" ? "\"2\"" : "3"}});
        return Ok();
    };
    Launch();
    player->outboxRetryDelay = 0.5f;
    Frames();
    Selvo::APIController::IsAppSessionInitialized = true;
    ASSERT_TRUE(harness.StepUntil([this] { return Sent("AppRecord") >= 2; }, 20));
    EXPECT_EQ(Sent("AppRecord", "Survival_1"), Sent("AppRecord")) << "only the first is tried";
    EXPECT_EQ(RecordOutbox::Count(), 4u);

    engine::testing::LogCapture log;
    up = true;
    ASSERT_TRUE(Drained());
    EXPECT_TRUE(log.Contains("refused record Survival_1 (Invalid Value); dropped"));
    std::vector<std::string> order;
    for (const auto& spec : transport->sent) {
        const auto query = QueryOf(spec);
        if (query.Get("task") != "FetchRecords") order.push_back(query.Get("Name"));
    }
    ASSERT_GE(order.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(order.end() - 4, order.end()),
              (std::vector<std::string>{"Survival_1", "Survival_1_Win", "Adventure_1", "All"}));
    EXPECT_EQ(Queries("AppLog").back().Get("Value"), "90");
    EXPECT_FALSE(player->SurvivalStatusDatas.contains(1) &&
                 player->SurvivalStatusDatas[1].MaxScore == 90)
        << "a refused best is not registered";
    const PerformanceData& adventure = player->AdventureStatusDatas[1];
    EXPECT_EQ(adventure.MaxScore, 70);
    EXPECT_EQ(adventure.Stars, 3);
    EXPECT_EQ(adventure.Rank, 3);
    EXPECT_EQ(player->AllStatusData.MaxScore, 90) << "the overall best takes the local total";
    EXPECT_EQ(Queries("AppRecord").back().Get("Value"), "90");
    EXPECT_EQ(player->AllStatusData.Rank, 2);
}

// The run log that goes again carries the data it was first sent with, its
// id included; a fresh run log gets a fresh id.
TEST_F(RecordsOutbox, ARunLogWithNoAnswerGoesAgainWithItsOwnId) {
    bool up = false;
    server = [&up](const std::string& task, const Selvo::WebForm&) -> Json {
        if (task == "FetchRecords") return Ok(Json::array());
        return up ? Ok() : Json();
    };
    Player::PushTokenSource = [] { return std::string("token-7"); };
    Launch();
    Frames();
    player->StartCoroutine(player->LogStartRun("Survival_3"));
    player->StartCoroutine(player->LogStartRun("Survival_3"));
    ASSERT_TRUE(harness.StepUntil([] { return RecordOutbox::Count() == 2; }, 20));
    auto ids = [this] {
        std::vector<std::string> found;
        for (const auto& spec : transport->sent) {
            const auto body = Selvo::WebForm::Parse(spec.body);
            if (QueryOf(spec).Get("task") == "AppLog") {
                EXPECT_EQ(body.Get("Data[firebase_token]"), "token-7");
                found.push_back(body.Get("Data[id]"));
            }
        }
        return found;
    };
    const auto first = ids();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].size(), 32u);
    EXPECT_NE(first[0], first[1]);

    up = true;
    Selvo::APIController::IsAppSessionInitialized = true;
    ASSERT_TRUE(Drained());
    const auto all = ids();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[2], first[0]);
    EXPECT_EQ(all[3], first[1]);
    EXPECT_EQ(Queries("AppLog").back().Get("Value"), "Survival_3");
}

// Over the bound the oldest run logs go first and a record is never dropped; a
// record waiting under a name gives way only to a higher value.
TEST_F(RecordsOutbox, TheBoundDropsTheOldestRunLogsAndNeverARecord) {
    engine::testing::LogCapture log;
    RecordOutbox::bound = 4;
    RecordOutbox::KeepLog("Start", "Survival_1", Json::object());
    RecordOutbox::KeepRecord("Survival_1", 50);
    RecordOutbox::KeepLog("Survival_1_Win", "50", Json::object());
    RecordOutbox::KeepRecord("Survival_1", 40);  // lower: not kept
    RecordOutbox::KeepRecord("Adventure_2", 20);
    EXPECT_EQ(Waiting(), (std::vector<std::string>{"Start=Survival_1", "Survival_1=50",
                                                   "Survival_1_Win=50", "Adventure_2=20"}));
    RecordOutbox::KeepRecord("All", 70);
    EXPECT_EQ(Waiting(), (std::vector<std::string>{"Survival_1=50", "Survival_1_Win=50",
                                                   "Adventure_2=20", "All=70"}));
    EXPECT_TRUE(log.Contains("dropped the run log Start"));
    RecordOutbox::KeepRecord("Survival_1", 60);  // higher: replaces, at the end
    RecordOutbox::KeepRecord("Event_4", 10);
    EXPECT_EQ(Waiting(), (std::vector<std::string>{"Adventure_2=20", "All=70", "Survival_1=60",
                                                   "Event_4=10"}));
    RecordOutbox::KeepLog("Start", "Adventure_2", Json::object());
    EXPECT_EQ(RecordOutbox::Count(), 4u) << "a run log has no room among records";
    RecordOutbox::KeepRecord("Event_5", 10);
    EXPECT_EQ(RecordOutbox::Count(), 5u) << "records are kept beyond the bound";
}

// A deleted profile's records are not the next app user's to send.
TEST_F(RecordsOutbox, DeletingTheAppUserDropsWhatWaits) {
    engine::SceneManager::Register("Profile", [](engine::Scene&) {});
    Launch();
    Frames();
    RecordOutbox::KeepRecord("Survival_1", 90);
    RecordOutbox::KeepLog("Start", "Survival_1", Json::object());
    player->DeleteAppUser();
    EXPECT_TRUE(RecordOutbox::IsEmpty());
}

// A child process plays a level to its end while the server cannot be reached
// and is killed (SIGKILL) before anything is sent; the next launch finds the
// records and the run log in the store and sends them.
TEST_F(RecordsOutbox, AWinKeptOfflineSurvivesAKillAndIsSentAtTheNextLaunch) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("cryptsum-outbox-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const auto file = folder / platform::desktop::SqlitePreferenceStore::kFileName;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        platform::desktop::SqlitePreferenceStore store(file);
        Selvo::PlayerController::UseStores(store, secrets);
        Launch();
        Frames();
        FinishLevel(MakeLevel(Mode::Adventure, 1, 70));
        const bool kept = harness.StepUntil([] { return RecordOutbox::Count() == 3; }, 20);
        const char verdict = kept && store.IsDurable() ? '1' : '0';
        (void)!::write(ready[1], &verdict, 1);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char verdict = '0';
    ASSERT_EQ(::read(ready[0], &verdict, 1), 1);
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(verdict, '1') << "the child did not keep its records";

    {
        platform::desktop::SqlitePreferenceStore store(file);
        Selvo::PlayerController::UseStores(store, secrets);
        std::vector<std::string> kept;
        for (const auto& entry : RecordOutbox::Entries())
            kept.push_back(entry.kind + " " + entry.name);
        std::sort(kept.begin(), kept.end());
        EXPECT_EQ(kept, (std::vector<std::string>{"log Adventure_1_Win", "record Adventure_1",
                                                  "record All"}));
        server = [](const std::string& task, const Selvo::WebForm&) {
            return task == "AppRecord" ? Ok({{"Rank", "1"}}) : Ok(Json::array());
        };
        Launch();
        Frames();
        Selvo::APIController::IsAppSessionInitialized = true;
        ASSERT_TRUE(Drained());
        EXPECT_EQ(Sent("AppRecord", "Adventure_1"), 1u);
        EXPECT_EQ(Sent("AppLog", "Adventure_1_Win"), 1u);
        EXPECT_EQ(player->AdventureStatusDatas[1].MaxScore, 70);
        EXPECT_EQ(player->AdventureStatusDatas[1].Rank, 1);
        Selvo::PlayerController::UseStores(prefs, secrets);
    }
    platform::desktop::SqlitePreferenceStore reopened(file);
    EXPECT_EQ(reopened.Outbox().Count(), 0u);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace Korvane::Cryptsum::testing

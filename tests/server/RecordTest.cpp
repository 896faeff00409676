// Boards: best value kept, rank order with ties, fetching, renames.

#include <functional>
#include <thread>

#include "ServerFixture.h"

namespace Korvane::Cryptsum::Server::Testing {
namespace {

class RecordTest : public ServerFixture {
  protected:
    void WaitForNextSecond() { clock_->Advance(1); }
};

int RankOf(TestClient& client, int value, const std::string& board) {
    Answer answer =
        client.Call("&task=AppRecord&Value=" + std::to_string(value) + "&Name=" + board);
    EXPECT_TRUE(answer.success) << answer.error;
    return answer.payload.value("Rank", 0);
}

TEST_F(RecordTest, RankIsByValueThenEarlierUpdate) {
    TestClient early(port_), late(port_), top(port_), low(port_);
    for (TestClient* c : {&early, &late, &top, &low}) c->NewUser();

    EXPECT_EQ(RankOf(early, 100, "Survival_3"), 1);
    EXPECT_EQ(RankOf(low, 20, "Survival_3"), 2);
    WaitForNextSecond();
    EXPECT_EQ(RankOf(late, 100, "Survival_3"), 2);  // same value, later: behind
    EXPECT_EQ(RankOf(top, 150, "Survival_3"), 1);

    Answer board = top.Call("&task=FetchRecords&Name=Survival_3");
    ASSERT_TRUE(board.success);
    std::vector<std::string> order;
    for (const auto& row : board.payload) order.push_back(row["Username"]);
    EXPECT_EQ(order, (std::vector<std::string>{top.username, early.username, late.username,
                                               low.username}));
    const auto& row = board.payload[1];
    for (const char* member : {"Id", "AppUserId", "AppId", "Time", "TimeUpdated", "Name", "Value",
                               "Username", "Country", "Data"}) {
        EXPECT_TRUE(row.contains(member)) << member;
    }
    EXPECT_EQ(row["Name"], "Survival_3");
    EXPECT_EQ(row["Value"], "100");

    // Another board is separate.
    EXPECT_EQ(RankOf(low, 5, "Adventure_3"), 1);
}

TEST_F(RecordTest, LowerOrEqualValueChangesNothing) {
    TestClient client(port_);
    client.NewUser();
    ASSERT_TRUE(client.Call("&task=AppRecord&Value=100&Name=All&Data[mode]=a").success);
    auto fetch = [&] {
        return client
            .Call("&task=FetchRecords&AppUsername=" + Encode(client.username) + "&Limit=1000")
            .payload.at(0);
    };
    const auto first = fetch();
    WaitForNextSecond();
    for (int value : {99, 100, -5}) {
        Answer answer = client.Call("&task=AppRecord&Value=" + std::to_string(value) +
                                    "&Name=All&Data[mode]=b");
        EXPECT_TRUE(answer.success);
        EXPECT_EQ(answer.payload["Updated"], false);
        EXPECT_EQ(answer.payload["Value"], "100");
    }
    EXPECT_EQ(fetch(), first);  // value, TimeUpdated and Data untouched

    ASSERT_TRUE(client.Call("&task=AppRecord&Value=101&Name=All").success);
    const auto raised = fetch();
    EXPECT_EQ(raised["Value"], "101");
    EXPECT_GT(raised["TimeUpdated"].get<long>(), first["TimeUpdated"].get<long>());
    EXPECT_EQ(raised["Time"], first["Time"]);
}

// A record write may reach the record writer before its session is checked
// (the writer then checks it in its own transaction): the answers and the
// session's fate must be those of any other task.
TEST_F(RecordTest, TheSessionOfARecordWriteIsCheckedAsForAnyTask) {
    const std::int64_t expiry = settings_.sessionExpirySeconds;
    struct Case {
        const char* what;
        std::function<void(TestClient&)> prepare;
        std::int64_t idle;  // seconds the clock moves before the write
        const char* error;  // "" for a stored record
        std::int64_t sessionsLeft;
    };
    const std::vector<Case> cases = {
        {"no cookie", [](TestClient& c) { c.cookie.clear(); }, 0, "Not Authorized", 1},
        {"unknown session", [](TestClient& c) { c.cookie = "CryptsumSession=0123abcd"; }, 0,
         "Not Authorized", 1},
        {"session without a player", [](TestClient& c) { ASSERT_TRUE(c.Authorize().success); }, 0,
         "No App User", 1},
        {"expired session", [](TestClient&) {}, expiry + 1, "Not Authorized", 0},
        {"idle a while", [](TestClient&) {}, expiry / 2, "", 1},
    };
    for (const Case& test : cases) {
        Sql("DELETE FROM records");
        Sql("DELETE FROM sessions");
        TestClient client(port_);
        client.NewUser();
        test.prepare(client);
        clock_->Advance(test.idle);
        const Answer answer = client.Call("&task=AppRecord&Value=7&Name=All");
        EXPECT_EQ(answer.error, test.error) << test.what;
        EXPECT_EQ(answer.success, std::string(test.error).empty()) << test.what;
        EXPECT_EQ(Sql("SELECT COUNT(*) FROM records"), answer.success ? 1 : 0) << test.what;
        EXPECT_EQ(Sql("SELECT COUNT(*) FROM sessions"), test.sessionsLeft) << test.what;
        if (answer.success) {
            // The last-seen time moved with the write, so the session lives on.
            EXPECT_EQ(Sql("SELECT MAX(time_seen) FROM sessions"), clock_->NowSeconds())
                << test.what;
            clock_->Advance(expiry / 2 + 2);
            EXPECT_TRUE(client.Call("&task=FetchEvents").success) << test.what;
        }
    }
}

// On one kept-alive connection a value no higher than the last one sent is
// answered by a worker, a higher one by the record writer; the answers must
// not tell which, and each sees the writes answered before it.
TEST_F(RecordTest, OneConnectionMixingRisingAndRepeatedValues) {
    TestClient player(port_), rival(port_);
    player.NewUser();
    rival.NewUser();
    player.KeepAlive();
    struct Step {
        TestClient* who;
        int value;
        bool updated;
        int stored;
        int rank;
    };
    const std::vector<Step> steps = {
        {&player, 100, true, 100, 1}, {&player, 100, false, 100, 1}, {&rival, 120, true, 120, 1},
        {&player, 90, false, 100, 2}, {&player, 130, true, 130, 1},  {&player, 130, false, 130, 1},
        {&rival, 125, true, 125, 2},  {&player, 131, true, 131, 1},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        const Answer answer =
            step.who->Call("&task=AppRecord&Value=" + std::to_string(step.value) + "&Name=All");
        ASSERT_TRUE(answer.success) << "step " << i << ": " << answer.error;
        EXPECT_EQ(answer.payload["Updated"], step.updated) << "step " << i;
        EXPECT_EQ(answer.payload["Value"], std::to_string(step.stored)) << "step " << i;
        EXPECT_EQ(answer.payload["Rank"], step.rank) << "step " << i;
    }
}

TEST_F(RecordTest, DataTextsComeBackAsSentAndBrokenStoredDataAsEmpty) {
    TestClient client(port_);
    client.NewUser();
    // Quote, backslash, new line, UTF-8 and a byte that is not UTF-8.
    ASSERT_TRUE(client
                    .Call("&task=AppRecord&Value=7&Name=Texts&Data[q]=%22a%5Cb%0A" +
                          Encode("\xc3\xa9") + "&Data[bad]=x%FFy")
                    .success);
    Answer board = client.Call("&task=FetchRecords&Name=Texts");
    ASSERT_TRUE(board.success) << board.error;
    ASSERT_EQ(board.payload.size(), 1u);
    EXPECT_EQ(board.payload[0]["Data"],
              nlohmann::json({{"q", "\"a\\b\n\xc3\xa9"}, {"bad", "x\xef\xbf\xbdy"}}));
    EXPECT_EQ(board.payload[0]["Rank"], 1);

    // A data text that is not a JSON object reads as an empty object.
    for (const char* stored : {"[1]", "{\"a\":", "not json"}) {
        Sql("UPDATE records SET data = ?1", {stored});
        Answer broken = client.Call("&task=FetchRecords&Name=Texts");
        ASSERT_TRUE(broken.success) << stored;
        EXPECT_EQ(broken.payload[0]["Data"], nlohmann::json::object()) << stored;
    }
}

TEST_F(RecordTest, BadRecordInputIsRefused) {
    TestClient client(port_);
    client.NewUser();
    struct Case {
        std::string query;
        std::string error;
    };
    const Case cases[] = {
        {"&task=AppRecord&Value=12x&Name=All", "Invalid Value"},
        {"&task=AppRecord&Value=&Name=All", "Invalid Value"},
        {"&task=AppRecord&Value=99999999999999999999&Name=All", "Invalid Value"},
        {"&task=AppRecord&Value=1&Name=", "Invalid Name"},
        {"&task=AppRecord&Value=1&Name=All'%3B%20DROP%20TABLE%20records", "Invalid Name"},
        {"&task=AppRecord&Value=1&Name=Event_x", "Unknown Event"},
        {"&task=FetchRecords", "Name or AppUsername is required"},
    };
    for (const Case& c : cases) {
        Answer answer = client.Call(c.query);
        EXPECT_FALSE(answer.success) << c.query;
        EXPECT_EQ(answer.error, c.error) << c.query;
    }
}

TEST_F(RecordTest, LimitsAndOwnRecords) {
    ServerSettings settings = settings_;
    settings.recordLimitDefault = 2;
    settings.recordLimitMax = 3;
    Restart(settings);
    std::vector<std::unique_ptr<TestClient>> players;
    for (int i = 0; i < 4; ++i) {
        players.push_back(std::make_unique<TestClient>(port_));
        players.back()->NewUser();
        ASSERT_TRUE(players.back()
                        ->Call("&task=AppRecord&Value=" + std::to_string(i) + "&Name=Survival_1")
                        .success);
    }
    TestClient& me = *players[0];
    ASSERT_TRUE(me.Call("&task=AppRecord&Value=7&Name=Adventure_2").success);
    EXPECT_EQ(me.Call("&task=FetchRecords&Name=Survival_1").payload.size(), 2u);
    EXPECT_EQ(me.Call("&task=FetchRecords&Name=Survival_1&Limit=1000").payload.size(), 3u);
    EXPECT_EQ(me.Call("&task=FetchRecords&Name=NoSuchBoard").payload.size(), 0u);

    Answer own = me.Call("&task=FetchRecords&AppUsername=" + Encode(me.username) + "&Limit=3");
    ASSERT_EQ(own.payload.size(), 2u);
    for (const auto& row : own.payload) EXPECT_EQ(row["Username"], me.username);
}

TEST_F(RecordTest, RenameShowsOnEveryBoard) {
    TestClient client(port_);
    client.NewUser();
    ASSERT_TRUE(client.Call("&task=AppRecord&Value=3&Name=Survival_1").success);
    ASSERT_TRUE(client.Call("&task=AppRecord&Value=4&Name=All").success);
    ASSERT_TRUE(client.Call("&task=ChangeUsername&Username=Rock%20%26%20Roll").success);
    for (const char* board : {"Survival_1", "All"}) {
        Answer answer = client.Call(std::string("&task=FetchRecords&Name=") + board);
        ASSERT_EQ(answer.payload.size(), 1u);
        EXPECT_EQ(answer.payload[0]["Username"], "Rock & Roll");
    }
}

// A board read again after each kind of change shows the change, whichever
// worker's connection serves it and whoever made the change: a higher record,
// a rename, a new player, and an edit of the file from outside the server.
TEST_F(RecordTest, BoardReadAgainShowsEveryChange) {
    TestClient a(port_), b(port_);
    a.NewUser();
    b.NewUser();
    ASSERT_TRUE(a.Call("&task=AppRecord&Value=10&Name=Again").success);
    auto top = [&] {
        std::string seen;
        // More reads than workers, so that every connection answers at least
        // once and each must agree.
        for (int i = 0; i < 12; ++i) {
            std::string list;
            for (const auto& row : a.Call("&task=FetchRecords&Name=Again").payload)
                list += row["Username"].get<std::string>() + "=" + row["Value"].get<std::string>() +
                        " ";
            if (i > 0 && list != seen) return "reads disagree: " + seen + "/ " + list;
            seen = list;
        }
        return seen;
    };
    EXPECT_EQ(top(), a.username + "=10 ");
    struct Step {
        const char* what;
        std::function<void()> change;
        std::function<std::string()> expected;
    };
    const std::vector<Step> steps = {
        {"higher record", [&] { a.Call("&task=AppRecord&Value=20&Name=Again"); },
         [&] { return a.username + "=20 "; }},
        {"new player", [&] { b.Call("&task=AppRecord&Value=30&Name=Again"); },
         [&] { return b.username + "=30 " + a.username + "=20 "; }},
        {"rename", [&] { a.Call("&task=ChangeUsername&Username=Renamed"); },
         [&] { return b.username + "=30 Renamed=20 "; }},
        {"outside edit", [&] { Sql("UPDATE records SET value = 40 WHERE value = 20"); },
         [&] { return "Renamed=40 " + b.username + "=30 "; }},
    };
    for (const Step& step : steps) {
        step.change();
        EXPECT_EQ(top(), step.expected()) << step.what;
    }
}

TEST_F(RecordTest, ConcurrentWritersAllSucceed) {
    constexpr int kPlayers = 8;
    constexpr int kPosts = 25;
    std::vector<std::unique_ptr<TestClient>> players;
    for (int i = 0; i < kPlayers; ++i) {
        players.push_back(std::make_unique<TestClient>(port_));
        players.back()->NewUser();
    }
    std::vector<std::thread> threads;
    std::vector<int> failures(kPlayers, 0);
    for (int i = 0; i < kPlayers; ++i) {
        threads.emplace_back([&, i] {
            for (int v = 1; v <= kPosts; ++v) {
                for (const char* board : {"All", "Survival_9"}) {
                    Answer answer = players[i]->Call("&task=AppRecord&Value=" + std::to_string(v) +
                                                     "&Name=" + board);
                    if (!answer.success) ++failures[i];
                }
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(failures, std::vector<int>(kPlayers, 0));
    Answer board = players[0]->Call("&task=FetchRecords&Name=All");
    ASSERT_EQ(board.payload.size(), static_cast<std::size_t>(kPlayers));
    for (const auto& row : board.payload) EXPECT_EQ(row["Value"], std::to_string(kPosts));
}

}  // namespace
}  // namespace Korvane::Cryptsum::Server::Testing

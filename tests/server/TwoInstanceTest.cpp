// Two servers on one PostgreSQL database: a player's run may be served by
// either, and concurrent writers on both leave every rank right.

#include <algorithm>
#include <map>
#include <random>
#include <sstream>
#include <thread>
#include <tuple>

#include <spdlog/sinks/ostream_sink.h>

#include "ServerFixture.h"

namespace Korvane::Cryptsum::Server::Testing {
namespace {

class TwoInstanceTest : public ServerFixture {
  protected:
    void SetUp() override {
        if (OnSqlite()) GTEST_SKIP() << "one SQLite file is served by one server";
        ServerFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        other_ = StartAnother();
        ASSERT_NE(other_, nullptr);
    }
    void TearDown() override {
        if (other_) other_->Stop();
        other_.reset();
        ServerFixture::TearDown();
    }
    std::unique_ptr<GameServer> other_;
};

TEST_F(TwoInstanceTest, OneRunAlternatesBetweenTheInstances) {
    TestClient first(port_), second(other_->Port());
    first.NewUser();
    second.cookie = first.cookie;  // the session opened on the first instance

    Answer stored = second.Call("&task=AppRecord&Value=40&Name=Crypt_1");
    ASSERT_TRUE(stored.success) << stored.error;
    EXPECT_EQ(stored.payload["Rank"], 1);
    ASSERT_TRUE(first.Call("&task=ChangeUsername&Username=Lantern").success);
    Answer board = second.Call("&task=FetchRecords&Name=Crypt_1");
    ASSERT_TRUE(board.success) << board.error;
    ASSERT_EQ(board.payload.size(), 1u);
    EXPECT_EQ(board.payload[0]["Username"], "Lantern");
    EXPECT_EQ(board.payload[0]["Value"], "40");

    // A lower value on the first instance leaves what the second stored.
    Answer lower = first.Call("&task=AppRecord&Value=30&Name=Crypt_1");
    ASSERT_TRUE(lower.success) << lower.error;
    EXPECT_EQ(lower.payload["Updated"], false);
    EXPECT_EQ(lower.payload["Value"], "40");

    // The name is taken on both, and a sign-in on the second renews the
    // session that the first then serves.
    TestClient rival(other_->Port());
    rival.NewUser();
    EXPECT_EQ(rival.Call("&task=ChangeUsername&Username=LANTERN").error,
              "Username is already taken");
    Answer again = second.Authorize("Lantern", first.passcode);
    ASSERT_TRUE(again.success) << again.error;
    const std::string oldCookie = first.cookie;
    first.cookie = second.cookie;
    Answer own = first.Call("&task=FetchRecords&AppUsername=Lantern&Name=Crypt_1");
    ASSERT_TRUE(own.success) << own.error;
    ASSERT_EQ(own.payload.size(), 1u);
    EXPECT_EQ(own.payload[0]["Rank"], 1);
    first.cookie = oldCookie;  // replaced by the renewal
    EXPECT_EQ(first.Call("&task=FetchEvents").error, "Not Authorized");
}

TEST_F(TwoInstanceTest, ConcurrentWritersOnBothLeaveEveryRankRight) {
    constexpr int kWriters = 32;
    constexpr int kPosts = 12;
    const int ports[2] = {port_, other_->Port()};
    struct Writer {
        std::unique_ptr<TestClient> clients[2];
        std::int64_t best = 0;
        int failures = 0;
    };
    std::vector<Writer> writers(kWriters);
    for (int i = 0; i < kWriters; ++i) {
        writers[i].clients[0] = std::make_unique<TestClient>(ports[i % 2]);
        writers[i].clients[1] = std::make_unique<TestClient>(ports[(i + 1) % 2]);
        writers[i].clients[0]->NewUser();
        writers[i].clients[1]->cookie = writers[i].clients[0]->cookie;
    }
    std::vector<std::thread> threads;
    for (int i = 0; i < kWriters; ++i) {
        threads.emplace_back([&, i] {
            std::mt19937 random(static_cast<unsigned>(i));
            // Few distinct values, so that many records tie; rising and
            // falling, so that lower values meet higher ones stored by the
            // other instance.
            std::uniform_int_distribution<int> values(1, 20);
            Writer& writer = writers[i];
            for (int post = 0; post < kPosts; ++post) {
                const int value = values(random);
                writer.best = std::max<std::int64_t>(writer.best, value);
                Answer answer = writer.clients[post % 2]->Call(
                    "&task=AppRecord&Value=" + std::to_string(value) + "&Name=Shared");
                if (!answer.success ||
                    answer.payload["Value"] !=
                        std::to_string(std::max<int>(
                            value, std::stoi(answer.payload.value("Value", std::string("0"))))))
                    ++writer.failures;
                if (post % 4 == 3) clock_->Advance(1);
            }
        });
    }
    for (std::thread& t : threads) t.join();
    for (const Writer& writer : writers) EXPECT_EQ(writer.failures, 0);

    // The board, recomputed from the stored values: value descending, the
    // earlier update first, then the older record.
    Answer board = writers[0].clients[1]->Call("&task=FetchRecords&Name=Shared&Limit=100");
    ASSERT_TRUE(board.success) << board.error;
    ASSERT_EQ(board.payload.size(), static_cast<std::size_t>(kWriters));
    std::vector<nlohmann::json> rows(board.payload.begin(), board.payload.end());
    auto key = [](const nlohmann::json& row) {
        return std::make_tuple(-std::stoll(row["Value"].get<std::string>()),
                               row["TimeUpdated"].get<std::int64_t>(),
                               row["Id"].get<std::int64_t>());
    };
    std::vector<nlohmann::json> recomputed = rows;
    std::sort(recomputed.begin(), recomputed.end(),
              [&](const auto& a, const auto& b) { return key(a) < key(b); });
    std::map<std::string, std::int64_t> best;
    for (const Writer& writer : writers) best[writer.clients[0]->username] = writer.best;
    for (std::size_t i = 0; i < recomputed.size(); ++i) {
        EXPECT_EQ(rows[i]["Id"], recomputed[i]["Id"]) << "position " << i + 1;
        EXPECT_EQ(rows[i]["Rank"], i + 1);
        const std::string name = recomputed[i]["Username"];
        EXPECT_EQ(recomputed[i]["Value"], std::to_string(best[name])) << name;
    }
    // Each player's own rank, from the per-board counts, on both instances.
    for (int i = 0; i < kWriters; ++i) {
        const std::string& name = writers[i].clients[0]->username;
        const auto at = std::find_if(recomputed.begin(), recomputed.end(),
                                     [&](const auto& row) { return row["Username"] == name; });
        ASSERT_NE(at, recomputed.end()) << name;
        for (auto& client : writers[i].clients) {
            Answer own = client->Call("&task=FetchRecords&Name=Shared&AppUsername=" + Encode(name));
            ASSERT_TRUE(own.success) << own.error;
            ASSERT_EQ(own.payload.size(), 1u);
            EXPECT_EQ(own.payload[0]["Rank"], at - recomputed.begin() + 1) << name;
        }
        // And the rank a repeated (not higher) value is answered with.
        Answer repeated = writers[i].clients[1]->Call("&task=AppRecord&Value=0&Name=Shared");
        ASSERT_TRUE(repeated.success) << repeated.error;
        EXPECT_EQ(repeated.payload["Rank"], at - recomputed.begin() + 1) << name;
    }
}

TEST_F(TwoInstanceTest, APasswordInTheUrlIsNeverLogged) {
    // The test cluster trusts every login, so the password is only carried.
    ServerSettings settings = settings_;
    settings.port = 0;
    settings.databasePath.insert(settings.databasePath.find('@'), ":s3cret-pw");
    std::ostringstream log;
    auto logger = std::make_shared<spdlog::logger>(
        "password-test", std::make_shared<spdlog::sinks::ostream_sink_mt>(log));
    GameServer third(settings, logger, clock_);
    ASSERT_EQ(third.Start(), "");
    TestClient client(third.Port());
    client.NewUser();
    third.Stop();
    EXPECT_NE(log.str().find(":***@127.0.0.1"), std::string::npos) << log.str();

    // Nor in the answer when the database cannot be reached.
    settings.databasePath.replace(settings.databasePath.rfind(':'), std::string::npos, ":1/x");
    GameServer unreachable(settings, logger, clock_);
    const std::string error = unreachable.Open();
    EXPECT_NE(error, "");
    EXPECT_EQ(error.find("s3cret-pw"), std::string::npos) << error;
    EXPECT_EQ(log.str().find("s3cret-pw"), std::string::npos) << log.str();
}

}  // namespace
}  // namespace Korvane::Cryptsum::Server::Testing

// The game program end to end: a level won while the server cannot be reached
// is kept in the outbox, and the next start with the server up (the embedded
// one) sends it, so the board holds that run's score even though the online
// run that follows is worse.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace {

// A loopback port that nothing listens on (taken from the system, then freed).
int ClosedPort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(s, reinterpret_cast<sockaddr*>(&address), size);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(s);
    return ntohs(address.sin_port);
}

// The last line the autoplay prints, as JSON (null when it printed none).
nlohmann::json Autoplay(const std::string& environment, const std::filesystem::path& data,
                        const std::string& digitDelay) {
    const std::string command = environment +
                                " '" CRYPTSUM_GAME_PROGRAM
                                "' --headless --autoplay Adventure_1 --seed 3 --digit-delay " +
                                digitDelay + " --data '" + data.string() + "' 2>/dev/null";
    FILE* out = ::popen(command.c_str(), "r");
    if (!out) return nullptr;
    std::string text;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, out)) text = buffer;
    ::pclose(out);
    return nlohmann::json::parse(text, nullptr, false);
}

// The integer the query gives for its first row; -1 when it gives none.
long long Query(const std::filesystem::path& file, const char* sql) {
    sqlite3* db = nullptr;
    long long value = -1;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            value = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return value;
}

TEST(OfflineAutoplayTest, AWinPlayedOfflineReachesTheBoardAtTheNextOnlineStart) {
    const auto data = std::filesystem::temp_directory_path() /
                      ("cryptsum-offline-autoplay-" + std::to_string(::getpid()));
    std::filesystem::remove_all(data);
    const auto prefs = data / "prefs.sqlite3";

    const std::string unreachable =
        "CRYPTSUM_SERVER_URL='http://127.0.0.1:" + std::to_string(ClosedPort()) +
        "/api?v=1' CRYPTSUM_REQUEST_TIMEOUT=5";
    const auto offline = Autoplay(unreachable, data, "0.3");
    ASSERT_TRUE(offline.is_object()) << offline;
    ASSERT_EQ(offline["completed"], true) << offline;
    EXPECT_EQ(offline["newBest"], true);
    EXPECT_EQ(offline["rank"], 0) << "no rank without the server";
    const int score = offline["score"].get<int>();
    ASSERT_GT(score, 0);
    EXPECT_EQ(Query(prefs,
                    "SELECT COUNT(*) FROM outbox WHERE kind = 'record' AND "
                    "name = 'Adventure_1'"),
              1);
    EXPECT_EQ(Query(prefs, "SELECT value FROM outbox WHERE name = 'Adventure_1'"), score);

    // Online (the embedded server), a faster and therefore lower run.
    const auto online = Autoplay("CRYPTSUM_SERVER_URL=", data, "0.05");
    ASSERT_TRUE(online.is_object()) << online;
    ASSERT_EQ(online["completed"], true) << online;
    ASSERT_LT(online["score"].get<int>(), score) << "the online run must be the worse one";
    EXPECT_EQ(online["newBest"], false) << "the offline best was registered first";
    EXPECT_EQ(online["rank"], 1);
    EXPECT_GT(online["stars"].get<int>(), 0);
    EXPECT_EQ(Query(data / "server.sqlite3",
                    "SELECT r.value FROM records r JOIN boards b ON b.id = r.board_id "
                    "WHERE b.name = 'Adventure_1'"),
              score);
    EXPECT_EQ(Query(data / "server.sqlite3",
                    "SELECT COUNT(*) FROM app_logs WHERE name = 'Adventure_1_Win'"),
              2)
        << "the offline win, sent once, and the online one";
    EXPECT_EQ(Query(prefs, "SELECT COUNT(*) FROM outbox"), 0);
    std::filesystem::remove_all(data);
}

}  // namespace

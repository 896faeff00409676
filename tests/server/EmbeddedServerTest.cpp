// The in-process server the game starts: provisioning and restart on one file.
#include <sqlite3.h>

#include <filesystem>
#include <random>

#include "ServerFixture.h"
#include "server/EmbeddedServer.h"
#include "server/GameServer.h"
#include "server/tasks/TaskDispatcher.h"

namespace Korvane::Cryptsum::Server::Testing {
namespace {

TEST(EmbeddedServerTest, ProvisionsTheAccountAndKeepsDataAcrossRestarts) {
    std::random_device rd;
    auto dir = std::filesystem::temp_directory_path() /
               ("cryptsum-embedded-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    const std::string db = (dir / "new-folder" / "server.db").string();  // folder made on start

    auto authorize = [](int port, const std::string& password, const std::string& user = "",
                        const std::string& code = "") {
        TestClient client(port);
        return client.Call("&task=Authorize&Username=game&Password=" + password +
                           "&AppUsername=" + user + "&AppPasscode=" + code);
    };

    std::string username, passcode;
    {
        EmbeddedServer server;
        EmbeddedServer::StartResult started = server.Start(db, "game", "correct horse battery");
        ASSERT_TRUE(started.ok) << started.error;
        EXPECT_GT(started.port, 0);
        EXPECT_TRUE(server.IsRunning());
        EXPECT_EQ(server.ApiBaseUrl(),
                  "http://127.0.0.1:" + std::to_string(started.port) + "/api?v=1");
        TestClient client(started.port);
        client.NewUser();
        username = client.username;
        passcode = client.passcode;
        server.Stop();
        EXPECT_FALSE(server.IsRunning());
    }
    {
        // A new password for the same account (lost credential store) replaces
        // the old one; the players and their data stay.
        EmbeddedServer server;
        EmbeddedServer::StartResult started = server.Start(db, "game", "second-password");
        ASSERT_TRUE(started.ok) << started.error;
        EXPECT_FALSE(authorize(started.port, "correct%20horse%20battery").success);
        EXPECT_TRUE(authorize(started.port, "second-password", username, passcode).success);
    }
    EXPECT_FALSE(EmbeddedServer().Start(db, "game", "short").ok);
    const std::string underAFile = db + "/x.db";  // a folder that cannot be made
    EXPECT_FALSE(EmbeddedServer().Start(underAFile, "game", "long-enough").ok);
    std::filesystem::remove_all(dir);
}

std::string StoredHash(const std::string& db) {
    sqlite3* handle = nullptr;
    std::string hash;
    if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(handle, "SELECT password_hash FROM app_accounts", -1, &statement,
                           nullptr);
        if (statement && sqlite3_step(statement) == SQLITE_ROW)
            hash = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        sqlite3_finalize(statement);
    }
    sqlite3_close(handle);
    return hash;
}

// The game's generated 48-digit password is hashed with a small memory block
// (the game would otherwise claim 64 MiB at each start); an account hashed the
// expensive way before is rehashed on the next start, and logins keep working.
TEST(EmbeddedServerTest, GeneratedPasswordsGetTheLightHashAndOldHashesAreReplaced) {
    std::random_device rd;
    auto dir = std::filesystem::temp_directory_path() /
               ("cryptsum-embedded-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    const std::string db = (dir / "server.db").string();
    const std::string generated(48, '7');
    {
        ServerSettings settings;
        settings.databasePath = db;
        settings.port = 0;
        settings.threads = 1;
        settings.createDatabase = true;
        GameServer server(settings);
        ASSERT_EQ(server.Open(), "");
        ASSERT_EQ(server.Dispatcher().Auth().AddAccount("game", generated), "");
    }
    EXPECT_NE(StoredHash(db).find("m=65536"), std::string::npos) << StoredHash(db);
    {
        EmbeddedServer server;
        EmbeddedServer::StartResult started = server.Start(db, "game", generated);
        ASSERT_TRUE(started.ok) << started.error;
        EXPECT_NE(StoredHash(db).find("m=1024,"), std::string::npos) << StoredHash(db);
        TestClient client(started.port);
        EXPECT_TRUE(client.Call("&task=Authorize&Username=game&Password=" + generated).success);
    }
    // A short, chosen password keeps the expensive hash.
    EXPECT_EQ(EmbeddedServer::ProvisionAccount(db, "game", "correct horse battery"), "");
    EXPECT_NE(StoredHash(db).find("m=65536"), std::string::npos) << StoredHash(db);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace Korvane::Cryptsum::Server::Testing

// The in-process server the game starts: provisioning and restart on one file.
#include <filesystem>
#include <random>

#include "ServerFixture.h"
#include "server/EmbeddedServer.h"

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

}  // namespace
}  // namespace Korvane::Cryptsum::Server::Testing

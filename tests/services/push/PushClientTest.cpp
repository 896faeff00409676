// Push messages end to end: the game's push components, each with its own
// desktop push client (thread and connection of its own), against the real game
// server on a loopback port.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <map>
#include <set>
#include <sstream>

#include "engine/GameObject.h"
#include "framework/core/PlayerController.h"
#include "server/push/PushAdmin.h"
#include "server/security/Secrets.h"
#include "services/notifications/NotificationService.h"
#include "services/push/NotificationMessagesFirebase.h"
#include "services/push/ServerPushClient.h"
#include "support/LogCapture.h"
#include "support/RealServerFixture.h"

namespace {

using engine::testing::LogCapture;

// Keeps what the game asks the desktop to show.
class RecordingNotifications final : public NotificationService {
  public:
    bool HasPermission(const std::string&) override { return true; }
    void RequestPermission(const std::string&) override {}
    void CancelAllDisplayed() override {}
    void CancelAll() override {}
    void RegisterChannel(const NotificationChannel&) override {}
    int Send(const LocalNotification& notification) override {
        shown.push_back(notification);
        return static_cast<int>(shown.size());
    }
    NotificationStatus Status(int) override { return NotificationStatus::Delivered; }
    std::vector<LocalNotification> shown;
};

class PushClients : public engine::testing::RealServerFixture {
  protected:
    void SetUp() override {
        RealServerFixture::SetUp();
        NotificationMessagesFirebase::UserToken.Set("");
        NotificationService::SetCurrent(notifications);
    }
    void TearDown() override {
        games.clear();
        NotificationService::SetCurrent(nullptr);
        NotificationMessagesFirebase::UserToken.Set("");
        RealServerFixture::TearDown();
    }

    // A game's push component with a client of its own; `state` names the file
    // its device is kept in between runs.
    struct Game {
        std::shared_ptr<ServerPushClient> client;
        engine::GameObject* object = nullptr;
    };
    std::shared_ptr<ServerPushClient> NewClient(const std::string& state, double poll = 0.05) {
        ServerPushClient::Options options;
        options.baseAPIURL = ApiUrl();
        options.appUsername = kAccount;
        options.appPassword = kAccountPassword;
        options.pollSeconds = poll;
        options.retryFirstSeconds = 0.05;
        options.retryMaxSeconds = 0.2;
        options.requestTimeoutSeconds = 10;
        options.stateFile = dir / state;
        return std::make_shared<ServerPushClient>(options);
    }
    Game& Launch(const std::string& name) {
        Game game{NewClient(name + ".json"), engine::GameObject::Create(name)};
        game.object->SetActive(false);
        game.object->AddComponent<NotificationMessagesFirebase>()->client = game.client;
        game.object->SetActive(true);
        return games[name] = game;
    }
    // The game closed: its component goes, then its client stops.
    void Close(const std::string& name) {
        engine::Destroy(games[name].object);
        StepFor(0.05);
        games.erase(name);
    }
    // Each game's client has fetched `more` times after now: whatever it was
    // going to receive, it has.
    bool FetchedAgain(const std::vector<std::string>& names, std::uint64_t more = 3) {
        std::map<std::string, std::uint64_t> start;
        for (const auto& name : names) start[name] = games[name].client->fetches();
        return StepUntil([&] {
            for (const auto& name : names)
                if (games[name].client->fetches() < start[name] + more) return false;
            return true;
        });
    }
    std::string Send(const std::string& body) {
        std::ostringstream out, err;
        EXPECT_EQ(
            Korvane::Cryptsum::Server::PushAdmin::Send(*server, "all", "News", body, out, err), 0)
            << err.str();
        return out.str();
    }
    // The threads that logged the message (each client calls on its own).
    std::multiset<std::string> Receivers(const LogCapture& log, const std::string& body) {
        std::multiset<std::string> threads;
        for (const std::string& line : log.Lines()) {
            const auto bar = line.find('|');
            if (line.substr(bar + 1) == std::string("Received New Message: ") + body)
                threads.insert(line.substr(0, bar));
        }
        return threads;
    }

    std::shared_ptr<RecordingNotifications> notifications =
        std::make_shared<RecordingNotifications>();
    std::map<std::string, Game> games;
};

// Two games receive a message to "all" once each; a game started afterwards on
// a fresh device gets none of the older messages, and a game started again on
// its kept device goes on after what it saw. The desktop shows each message
// while notifications are "ON".
TEST_F(PushClients, EveryGameGetsAMessageOnceAndNoOldOnesAfterItStarts) {
    StartServer();
    LogCapture log("%t|%v");
    Launch("first");
    Launch("second");
    ASSERT_TRUE(FetchedAgain({"first", "second"}, 1));
    EXPECT_NE(Send("to both").find("reached 2 devices"), std::string::npos);
    ASSERT_TRUE(FetchedAgain({"first", "second"}));
    const auto both = Receivers(log, "to both");
    EXPECT_EQ(both.size(), 2u) << log.Text();
    EXPECT_EQ(std::set<std::string>(both.begin(), both.end()).size(), 2u)
        << "one line from each client's thread";
    ASSERT_TRUE(StepUntil([this] { return notifications->shown.size() == 2; }));
    EXPECT_EQ(notifications->shown[0].title, "News");
    EXPECT_EQ(notifications->shown[0].text, "to both");

    Launch("late");
    ASSERT_TRUE(FetchedAgain({"late"}, 1));
    Korvane::Selvo::PlayerController::Set("Notifications", "OFF");
    EXPECT_NE(Send("after late").find("reached 3 devices"), std::string::npos);
    ASSERT_TRUE(FetchedAgain({"first", "second", "late"}));
    EXPECT_EQ(Receivers(log, "to both").size(), 2u) << "the late device gets no older message";
    EXPECT_EQ(Receivers(log, "after late").size(), 3u);
    StepFor(0.1);
    EXPECT_EQ(notifications->shown.size(), 2u) << "nothing is shown with notifications off";

    // The first game again, on the device it kept.
    Close("first");
    Launch("first");
    ASSERT_TRUE(FetchedAgain({"first"}));
    EXPECT_EQ(Receivers(log, "to both").size(), 2u);
    EXPECT_EQ(Receivers(log, "after late").size(), 3u);
    EXPECT_NE(Send("third").find("reached 3 devices"), std::string::npos)
        << "the kept device is the same one";
    ASSERT_TRUE(FetchedAgain({"first", "second", "late"}));
    EXPECT_EQ(Receivers(log, "third").size(), 3u);
}

// The token is handed from the client's thread to the main loop, where the run
// logs read it, and is the one the server registered; a game started again on
// its kept device has the same token.
TEST_F(PushClients, TheTokenReachesTheMainLoopAndIsTheServersOne) {
    StartServer();
    Launch("game");
    std::string token;
    ASSERT_TRUE(StepUntil([&] {
        token = NotificationMessagesFirebase::UserToken.Get();
        return !token.empty();
    }));
    for (int i = 0; i < 50; ++i) EXPECT_EQ(NotificationMessagesFirebase::UserToken.Get(), token);

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2((dir / "server.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    sqlite3_stmt* find = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM push_devices WHERE token_hash = ?1", -1,
                                 &find, nullptr),
              SQLITE_OK);
    const auto hash = Korvane::Cryptsum::Server::Secrets::Hash(token);
    sqlite3_bind_blob(find, 1, hash.data(), static_cast<int>(hash.size()), SQLITE_TRANSIENT);
    ASSERT_EQ(sqlite3_step(find), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(find, 0), 1);
    sqlite3_finalize(find);
    sqlite3_close(db);

    Close("game");
    NotificationMessagesFirebase::UserToken.Set("");
    Launch("game");
    ASSERT_TRUE(StepUntil([] { return !NotificationMessagesFirebase::UserToken.Get().empty(); }));
    EXPECT_EQ(NotificationMessagesFirebase::UserToken.Get(), token);
}

// With the server down the client keeps trying, less often each time, and
// registers once the server is up; a client waiting a whole interval still
// stops at once when the game ends.
TEST_F(PushClients, AClientWaitsOutADownServerAndStopsWhileWaiting) {
    StartServer();
    const int freePort = port;
    server->Stop();
    server.reset();
    Launch("game");
    StepFor(0.3);
    EXPECT_TRUE(NotificationMessagesFirebase::UserToken.Get().empty());
    StartServer(freePort);
    ASSERT_TRUE(StepUntil([] { return !NotificationMessagesFirebase::UserToken.Get().empty(); }));
    ASSERT_TRUE(FetchedAgain({"game"}, 1));

    // An hour between fetches: ending the game must not wait for it.
    auto patient = NewClient("patient.json", 3600.0);
    patient->GetToken(nullptr);
    patient->CheckAndFixDependencies(nullptr);
    ASSERT_TRUE(StepUntil([&] { return patient->fetches() == 1; }));
    patient.reset();
}

TEST_F(PushClients, NoServerMeansNoPushAndAnErrorInTheLog) {
    LogCapture log;
    auto client = std::make_shared<ServerPushClient>(ServerPushClient::Options{});
    engine::GameObject* object = engine::GameObject::Create("push");
    object->SetActive(false);
    object->AddComponent<NotificationMessagesFirebase>()->client = client;
    object->SetActive(true);
    ASSERT_TRUE(StepUntil([&] { return log.Contains("UnavailableDisabled"); }));
    EXPECT_TRUE(log.Contains("[error]"));
    EXPECT_TRUE(NotificationMessagesFirebase::UserToken.Get().empty());
}

}  // namespace

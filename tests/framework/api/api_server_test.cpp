// The API client against the real game server library (see RealServerFixture).
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "engine/GameObject.h"
#include "framework/api/APIController.h"
#include "framework/api/ApiQuery.h"
#include "framework/core/PlayerController.h"
#include "framework/web/WebController.h"
#include "server/GameServer.h"
#include "server/admin/AdminCommands.h"
#include "support/RealServerFixture.h"

namespace Korvane::Selvo {
namespace {

using engine::testing::CountingTransport;

// A caller that follows the renewal rule, as the player profile's logs do.
class RunLogger : public engine::Behaviour {
  public:
    // Has to be set before LogRun starts, because LogRun sends its request through this pointer
    // without checking it.
    WebController* web = nullptr;
    bool done = false;
    bool success = false;
    std::string error;

    // Sends one AppLog request and waits for its result. When the session has expired and
    // RenewAndRestart accepts the job, this run ends without touching done, and the lambda gives
    // the renewal a fresh LogRun to start. So done turns true only in a run that reached a final
    // outcome, and a test can wait on it alone.
    engine::Routine LogRun() {
        Exchange exchange(
            web->Request(ApiQuery("AppLog").Add("Value", "Adventure_1").Add("Name", "Start")));
        const ExchangeResult& result = co_await exchange;
        if (result.expired && APIController::RenewAndRestart(*this, [this] { return LogRun(); }))
            co_return;
        done = true;
        // The response is tested before it is read, so a request that got no answer counts as a
        // failure and leaves its reason in error.
        success = result.response && result.response->isSuccess;
        error = result.error;
    }
};

class SelvoApiServer : public engine::testing::RealServerFixture {
  protected:
    // The controllers as the first scene makes them; Start runs on the next frame.
    void Launch() { LaunchControllers(); }
    // The flag is static and outlives the controllers. A test that launches twice has to call
    // ResetClassState in between, or this would return at once on the first launch's result.
    bool SessionUp() {
        return StepUntil([] { return APIController::IsAppSessionInitialized; });
    }
};

TEST_F(SelvoApiServer, FirstLaunchCreatesAndStoresTheAppUser) {
    StartServer();
    int raised = 0;
    // The handler is added before Launch, so the event cannot be raised before anyone counts it.
    APIController::OnAppSessionInitialized().Add([&] { ++raised; });
    Launch();
    ASSERT_TRUE(SessionUp());
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(transport->Count("Authorize"), 1u);
    EXPECT_EQ(transport->Count("CreateAppUser"), 1u);
    EXPECT_GE(api->username.size(), 3u);
    EXPECT_EQ(PlayerController::GetPref("username"), api->username);
    EXPECT_EQ(secrets.Get("passcode"), api->passcode);
    EXPECT_FALSE(prefs.HasKey("passcode"));
    EXPECT_GT(api->apiSessionId, 0);

    // The next launch signs in with the stored user and creates none.
    APIController::ResetClassState();
    // The destroyed object needs a frame to go away, so the engine steps once before Launch makes
    // the new controllers.
    engine::Destroy(api->gameObject());
    engine->Step(0.01);
    Launch();
    ASSERT_TRUE(SessionUp());
    // The transport is the same for both launches, so a total still at 1 means the second launch
    // sent no creation request.
    EXPECT_EQ(transport->Count("CreateAppUser"), 1u);
    EXPECT_GT(api->apiAppUserId, 0);
}

TEST_F(SelvoApiServer, AOneCharacterStoredNameCountsAsMissing) {
    StartServer();
    // The passcode beside it has 32 characters, so the short name alone is what makes the stored
    // user unusable.
    PlayerController::Set("username", "B");
    PlayerController::Set("passcode", "0123456789abcdef0123456789abcdef");
    Launch();
    ASSERT_TRUE(SessionUp());
    EXPECT_EQ(transport->Count("CreateAppUser"), 1u);
    EXPECT_NE(PlayerController::GetPref("username"), "B");
}

TEST_F(SelvoApiServer, ServerDownAtLaunchIsRetriedAboutOnceASecond) {
    StartServer();  // only to learn a free port
    // Kept because the server object is destroyed below and must later come back on the port that
    // the running client keeps trying.
    const int freePort = port;
    server->Stop();
    server.reset();
    Launch();
    StepFor(3.3);
    EXPECT_FALSE(APIController::IsAppSessionInitialized);
    const size_t attempts = transport->Count("Authorize");
    // Tries at about 0, 1, 2 and 3 seconds make four within the 3.3 seconds; slightly slower
    // spacing makes three.
    EXPECT_GE(attempts, 3u);
    EXPECT_LE(attempts, 4u);

    StartServer(freePort);
    ASSERT_TRUE(SessionUp());
    // There is no second Launch: the retry loop itself finds the returned server, and the earlier
    // failed tries created no user.
    EXPECT_EQ(transport->Count("CreateAppUser"), 1u);
}

TEST_F(SelvoApiServer, AnExpiredSessionIsRenewedExactlyOnce) {
    StartServer(0, "server.db", 1);
    Launch();
    ASSERT_TRUE(SessionUp());
    // This is real waiting time during which no frame runs, so the client starts nothing new that
    // could keep the session alive.
    std::this_thread::sleep_for(std::chrono::milliseconds(2200));  // idle past the expiry

    auto* logger = engine::GameObject::Create("Logger")->AddComponent<RunLogger>();
    logger->web = web;
    // Launching already sent an Authorize, so the renewal is measured as a difference from this
    // count.
    const size_t authorizeBefore = transport->Count("Authorize");
    logger->StartCoroutine(logger->LogRun());
    ASSERT_TRUE(StepUntil([&] { return logger->done; }));
    EXPECT_TRUE(logger->success) << logger->error;
    EXPECT_EQ(transport->Count("Authorize") - authorizeBefore, 1u);
    // One AppLog was refused for the expired session and one was sent again after the renewal.
    EXPECT_EQ(transport->Count("AppLog"), 2u);
    EXPECT_TRUE(APIController::Reauthorized);
}

TEST_F(SelvoApiServer, TypedNamesAndCodesTravelAsOneValue) {
    StartServer();
    Launch();
    ASSERT_TRUE(SessionUp());

    // The ampersand and the spaces would break the query apart if the name were sent unescaped.
    api->StartCoroutine(api->ChangeUsername("Bob & Co"));
    ASSERT_TRUE(StepUntil([&] { return api->username == "Bob & Co"; }));
    EXPECT_EQ(PlayerController::GetPref("username"), "Bob & Co");

    Cryptsum::Server::AdminCommands::NewEvent event;
    event.name = "Cup";
    event.level = "Adventure_1";
    // The start lies 60 seconds in the past, so the event has already begun when the joins below
    // arrive.
    event.start = std::chrono::duration_cast<std::chrono::seconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count() -
                  60;
    event.code = "A&B=1 x";
    std::ostringstream out, err;
    ASSERT_EQ(Cryptsum::Server::AdminCommands::AddEvent(*server, event, out, err), 0) << err.str();
    // The event's id is the first line of the command's output. Without a line break, find gives
    // npos and substr would take the whole output.
    const std::string eventId = out.str().substr(0, out.str().find('\n'));

    // Steps the engine until the request completes and returns its response, which may be null. It
    // uses EXPECT because ASSERT returns without a value and cannot be used in a lambda that
    // returns one; the callers assert the response instead.
    auto join = [&](const std::string& code) {
        auto request = web->Request(
            ApiQuery("SubscribeUserToEvent").Add("Code", code).Add("EventId", eventId));
        EXPECT_TRUE(StepUntil([&] { return request->isComplete(); }));
        return request->response;
    };
    // "A" is what would be left of "A&B=1 x" if it were cut at the ampersand. Refusing it shows
    // that the server holds the whole code, and accepting the full text below shows that the
    // client sends it whole.
    auto wrong = join("A");
    ASSERT_TRUE(wrong);
    EXPECT_FALSE(wrong->isSuccess);
    auto right = join("A&B=1 x");
    ASSERT_TRUE(right);
    EXPECT_TRUE(right->isSuccess) << right->error;
}

TEST_F(SelvoApiServer, AStoredUserTheServerNoLongerKnowsIsReplacedOnce) {
    StartServer(0, "old.db");
    Launch();
    ASSERT_TRUE(SessionUp());
    const std::string oldName = api->username;

    // The game restarts against a server whose database was reset.
    APIController::ResetClassState();
    engine::Destroy(api->gameObject());
    engine->Step(0.01);
    // A new transport starts its counts at zero, so the figures below belong to the second launch
    // alone. It has to be in place before Launch.
    transport = std::make_shared<CountingTransport>();
    server->Stop();
    server.reset();
    StartServer(0, "new.db");
    Launch();
    ASSERT_TRUE(SessionUp());
    // The extra half second gives a repeated sign-in or a second creation time to show up in the
    // counts.
    StepFor(0.5);
    EXPECT_EQ(transport->Count("Authorize"), 1u);
    EXPECT_EQ(transport->Count("CreateAppUser"), 1u);
    EXPECT_NE(api->username, oldName);
    EXPECT_EQ(PlayerController::GetPref("username"), api->username);
    EXPECT_GT(api->apiAppUserId, 0);

    // Records are taken for the new user.
    auto record = api->LogRecord(42, "Adventure_1");
    ASSERT_TRUE(StepUntil([&] { return record->isComplete(); }));
    ASSERT_TRUE(record->response);
    EXPECT_TRUE(record->response->isSuccess) << record->response->error;
}

}  // namespace
}  // namespace Korvane::Selvo

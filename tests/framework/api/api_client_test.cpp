// The API client's own rules against a scripted server (no network).
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/GameObject.h"
#include "engine/PreferenceStore.h"
#include "framework/api/APIController.h"
#include "framework/core/PlayerController.h"
#include "framework/web/ScriptedTransport.h"
#include "framework/web/WebController.h"
#include "support/SceneHarness.h"

namespace Korvane::Selvo {
namespace {

using Json = nlohmann::ordered_json;

// The task and parameters of a sent request, read back from its address.
WebForm QueryOf(const HttpRequestSpec& spec) {
    // Without a "?" find gives npos, and adding 1 wraps to 0, so the whole address is parsed.
    return WebForm::Parse(spec.url.substr(spec.url.find('?') + 1));
}

// Runs the real web and API controllers on a transport that answers from the server function. A
// test stores its user and sets server before the first Frames call, because stepping is what
// sends the first Authorize, and calling an empty std::function throws. PlayerController's stores
// and APIController's session flags are static, so SetUp and TearDown both reset them to keep one
// test's session out of the next.
class SelvoApiClient : public testing::Test {
  protected:
    void SetUp() override {
        PlayerController::UseStores(prefs, secrets);
        APIController::ResetClassState();
        // Turns a request into a call of server and its answer into a response: a null answer
        // becomes a connection error, anything else goes back as an envelope.
        transport->responder = [this](const HttpRequestSpec& spec) {
            const WebForm query = QueryOf(spec);
            Json answer = server(query.Get("task"), query);
            if (answer.is_null()) return ScriptedTransport::ConnectionError("Connection refused");
            return ScriptedTransport::Envelope(answer.dump());
        };
        engine::GameObject* controllers = engine::GameObject::Create("Controllers");
        web = controllers->AddComponent<WebController>();
        web->transport = transport;
        api = controllers->AddComponent<APIController>();
        api->AppUsername = "game";
        api->AppPassword = "pw";
        // The base address already holds a query, so the client has to append its parameters with
        // "&".
        api->baseAPIURL = "http://api.test/api?v=1";
        api->notificationIntent = "open";
    }
    void TearDown() override {
        // The stores are members of the fixture, so PlayerController is moved off them before they
        // are destroyed.
        PlayerController::UseMemoryStores();
        APIController::ResetClassState();
    }
    void Frames(int n) { harness.StepFrames(n); }
    // Counts over every request since the test began, adding 1 for each whose task matches.
    size_t Sent(const std::string& task) const {
        size_t n = 0;
        for (const auto& spec : transport->sent) n += QueryOf(spec).Get("task") == task;
        return n;
    }

    // Members are destroyed in reverse order, so the stores declared here outlive the harness and
    // its scene.
    engine::MemoryPreferenceStore prefs;
    engine::MemoryCredentialStore secrets;
    engine::testing::SceneHarness harness{0.05};
    std::shared_ptr<ScriptedTransport> transport = std::make_shared<ScriptedTransport>();
    // The scripted server: task and query to the answer envelope; null for no answer.
    std::function<Json(const std::string&, const WebForm&)> server;
    WebController* web = nullptr;
    APIController* api = nullptr;
};

TEST_F(SelvoApiClient, AuthorizeSendsEveryValueEncodedInOrder) {
    PlayerController::Set("username", "Bob & Co");
    PlayerController::Set("passcode", "p=1");
    // AppUserId comes as text with quote marks inside it, and has to end up as the number 9.
    server = [](const std::string&, const WebForm&) {
        return Json{{"Success", true},
                    {"Payload", {{"SessionId", 5}, {"AppUserId", "\"9\""}, {"Data", {{"k", 1}}}}}};
    };
    Frames(2);
    ASSERT_EQ(transport->sent.size(), 1u);
    // The space and "&" in "Bob & Co" become %20 and %26, and the "=" in "p=1" becomes %3D. The
    // last parameter, r, carries notificationIntent.
    EXPECT_EQ(
        transport->sent[0].url,
        "http://api.test/api?v=1&task=Authorize&Username=game&Password=pw&AppUsername=Bob%20%26%"
        "20Co&AppPasscode=p%3D1&r=open");
    EXPECT_TRUE(APIController::IsAppSessionInitialized);
    EXPECT_EQ(api->apiSessionId, 5);
    EXPECT_EQ(api->apiAppUserId, 9);
    EXPECT_EQ(api->userData, (Json{{"k", 1}}));

    api->StartCoroutine(api->ReauthorizeAppSession());
    // Starting a renewal leaves the flag false until its answer has been handled, so a caller can
    // wait on it.
    EXPECT_FALSE(APIController::Reauthorized);
    Frames(2);
    EXPECT_TRUE(APIController::Reauthorized);
    EXPECT_EQ(QueryOf(transport->sent[1]).fields().back().first, "AppPasscode");  // no "r"
}

// An unknown user makes the client try to create a new one. When that fails too, start-up still
// finishes with the old name kept, and later renewals must not try to create again.
TEST_F(SelvoApiClient, ARefusedStoredUserIsReplacedOnlyOnce) {
    PlayerController::Set("username", "Ghost");
    PlayerController::Set("passcode", "0123");
    // A server that keeps refusing every app user and cannot create one either.
    server = [](const std::string& task, const WebForm&) {
        if (task == "Authorize")
            return Json{{"Success", false},
                        {"Error", "Unknown App User"},
                        {"Payload", {{"SessionId", 3}, {"AppUserId", 0}}}};
        return Json{{"Success", false}, {"Error", "Server Error"}};
    };
    Frames(4);
    EXPECT_EQ(Sent("CreateAppUser"), 1u);
    EXPECT_TRUE(APIController::IsAppSessionInitialized);
    EXPECT_EQ(PlayerController::GetPref("username"), "Ghost");  // nothing better came back

    for (int i = 0; i < 3; ++i) {
        api->StartCoroutine(api->ReauthorizeAppSession());
        Frames(3);
        EXPECT_TRUE(APIController::Reauthorized);
    }
    // One Authorize from start-up and one from each of the three renewals.
    EXPECT_EQ(Sent("Authorize"), 4u);
    EXPECT_EQ(Sent("CreateAppUser"), 1u);
}

// The refusal concerns the app's own account and says nothing about the player, so no new user may
// be created and the stored name and passcode stay. Compare the "Unknown App User" answer in the
// test before, which does lead to CreateAppUser.
TEST_F(SelvoApiClient, BadAppAccountNeverDiscardsTheStoredUser) {
    PlayerController::Set("username", "Bob");
    PlayerController::Set("passcode", "0123");
    server = [](const std::string& task, const WebForm&) {
        if (task == "Authorize")
            return Json{{"Success", false}, {"Error", "Invalid App Credentials"}};
        return Json{{"Success", false}, {"Error", "Not Authorized"}};
    };
    Frames(4);
    EXPECT_EQ(Sent("CreateAppUser"), 0u);
    EXPECT_TRUE(APIController::IsAppSessionInitialized);
    EXPECT_EQ(PlayerController::GetPref("username"), "Bob");
    EXPECT_EQ(PlayerController::GetPref("passcode"), "0123");

    // A renewal that gets no session reports back only after the retry delay,
    // so callers that meet "Not Authorized" again do not renew at frame rate.
    api->StartCoroutine(api->ReauthorizeAppSession());
    // The delay has to end between the 10th and the 25th frame: the first check falls inside it,
    // the second after it.
    Frames(10);
    EXPECT_FALSE(APIController::Reauthorized);
    Frames(15);
    EXPECT_TRUE(APIController::Reauthorized);
}

// Authorize succeeds here but brings user id 0 with no user stored, which makes the client create
// one and take over the name and passcode it is given.
TEST_F(SelvoApiClient, RecordsLogsAndFetches) {
    server = [](const std::string& task, const WebForm&) {
        if (task == "Authorize")
            return Json{{"Success", true}, {"Payload", {{"SessionId", 0}, {"AppUserId", 0}}}};
        if (task == "CreateAppUser")
            return Json{{"Success", true}, {"Payload", {{"Username", "Ann"}, {"Passcode", "pc"}}}};
        if (task == "FetchRecords")
            return Json{
                {"Success", true},
                {"Payload", Json::array({{{"Username", "Ann"}, {"Name", "All"}, {"Value", "5"}},
                                         {{"Username", "Cy"}, {"Name", "All"}, {"Value", "3"}},
                                         {{"Username", "Ann"}, {"Name", "All"}, {"Value", "9"}}})}};
        if (task == "GenerateNames") return Json{{"Success", true}, {"Payload", Json::array()}};
        return Json{{"Success", true}};
    };
    Frames(4);
    ASSERT_TRUE(APIController::IsAppSessionInitialized);
    EXPECT_EQ(api->username, "Ann");
    // The passcode is looked up in the credential store, not among the plain preferences.
    EXPECT_EQ(secrets.Get("passcode"), "pc");

    // Without a session id nothing is logged.
    EXPECT_EQ(api->LogRecord(3, "All")->error, "Empty url");
    const size_t before = transport->sent.size();
    api->LogData("x", "y");
    EXPECT_EQ(transport->sent.size(), before);

    // The scripted Authorize gave session 0, so an id is set by hand to let logging through.
    api->apiSessionId = 4;
    // The map keeps insertion order, so "b k" comes before "a" in the address. Keys are encoded
    // inside the brackets, while the brackets themselves stay as they are.
    OrderedMap<std::string, std::string> data;
    data["b k"] = "1&2";
    data["a"] = "z";
    api->LogRecord(12, "Adventure_3", data);
    // No frame runs between the call and this check, so LogRecord has to send right away.
    EXPECT_EQ(transport->sent.back().url,
              "http://api.test/api?v=1&task=AppRecord&Value=12&Name=Adventure_3&Data[b%20k]=1%262&"
              "Data[a]=z");

    api->StartCoroutine(api->FetchRecords("All", nullptr, 50));
    // Empty while the fetch is under way, so old records cannot be taken for the new answer.
    EXPECT_FALSE(api->typeRecords);
    Frames(2);
    ASSERT_TRUE(api->typeRecords);
    // Three rows hold two users. Ann's second row replaces her value, 5 by 9, but she keeps the
    // first place.
    ASSERT_EQ(api->typeRecords->size(), 2u);
    EXPECT_EQ(api->typeRecords->begin()->first, "Ann");
    EXPECT_EQ(api->typeRecords->at("Ann").Value, "9");  // the later row wins
    EXPECT_NE(transport->sent.back().url.find("&Name=All&Limit=50"), std::string::npos);

    api->StartCoroutine(api->GenerateNames("Count=2"));
    Frames(2);
    // The payload is an empty array, so the response is left null.
    EXPECT_TRUE(api->APIResponse.is_null());  // an answer that is not an object
    EXPECT_EQ(transport->sent.back().timeoutSeconds, 100);
}

}  // namespace
}  // namespace Korvane::Selvo

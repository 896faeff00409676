/*
 * Drives WebController and the WebRequest objects it hands out through a simulated scene, with a
 * ScriptedTransport in place of the network. A request advances only while the harness steps
 * frames, so tests issue it, call Finish and then inspect both the recorded outgoing specs and the
 * parsed response. Replacing the transport's responder changes the next answers, and
 * pollsBeforeDone keeps an exchange open for a while. Covered are address and body building,
 * failures, log masking, the loading indicator and waiting from a coroutine.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "framework/util/UtilityController.h"
#include "framework/web/Exchange.h"
#include "framework/web/LogMasking.h"
#include "framework/web/ScriptedTransport.h"
#include "framework/web/WebController.h"
#include "framework/web/WebEnvelope.h"
#include "services/Loading.h"
#include "support/LogCapture.h"
#include "support/SceneHarness.h"

namespace Korvane::Selvo {
namespace {

using Json = nlohmann::ordered_json;

class SelvoWebController : public testing::Test {
  protected:
    void SetUp() override {
        web = engine::GameObject::Create("Web")->AddComponent<WebController>();
        // Both bases already carry a query, which is why the tests pass addresses that start with
        // "&".
        web->baseAPIUrl = "http://api.test/api?v=1";
        web->baseUrl = "http://web.test/page?v=1";
        web->applicationVersion = "1.2.3";
        web->deviceModel = "TestPhone";
        transport = std::make_shared<ScriptedTransport>();
        // The default answer is a success; tests that need another one replace the responder
        // before issuing a request.
        transport->responder = [](const HttpRequestSpec&) {
            return ScriptedTransport::Envelope(R"({"Success":true,"Payload":{"ok":1}})");
        };
        web->transport = transport;
    }

    // Steps frames until the request completes (a handful is plenty here).
    void Finish(const std::shared_ptr<WebRequest>& request) {
        ASSERT_TRUE(harness.StepUntil([&] { return request->isComplete(); }, 10));
    }

    // As a member it exists before SetUp creates the first GameObject. The frame step is 0.05
    // seconds, so ten frames make half a second.
    engine::testing::SceneHarness harness{0.05};
    WebController* web = nullptr;
    std::shared_ptr<ScriptedTransport> transport;
};

TEST_F(SelvoWebController, AddressesAreCompletedFromTheBaseOfTheirAnswerType) {
    // The default answer type completes an address from baseAPIUrl, "text" completes it from
    // baseUrl, and an address with its own scheme stays as it is.
    Finish(web->Request("&task=FetchEvents"));
    Finish(web->Request(nullptr, "&page=1", "text", 0, "other", false));
    Finish(web->Request("https://elsewhere.test/x?y=1"));
    ASSERT_EQ(transport->sent.size(), 3u);
    EXPECT_EQ(transport->sent[0].url, "http://api.test/api?v=1&task=FetchEvents");
    EXPECT_EQ(transport->sent[1].url, "http://web.test/page?v=1&page=1");
    EXPECT_EQ(transport->sent[2].url, "https://elsewhere.test/x?y=1");
    EXPECT_EQ(transport->sent[0].method, "POST");  // the base fields are a body
}

TEST_F(SelvoWebController, BaseFieldsAreBuiltOnceAndNeverCarryARequestsOwnFields) {
    engine::testing::LogCapture log;
    // A nested member is flattened to Data[firebase_token]. Escaping turns the brackets into %5B
    // and %5D, the space into %20 and the ampersand into %26, so "tok en&1" cannot split the form.
    Json extra = {{"Data", {{"firebase_token", "tok en&1"}}}, {"n", 5}, {"plain", "p"}};
    auto first = web->Request(nullptr, "&task=AppLog", "json", 0, "default", true, std::nullopt,
                              "form", extra);
    Finish(first);
    Finish(web->Request("&task=FetchEvents"));

    // Two requests have run by now, yet the base fields were put together once and reused.
    EXPECT_EQ(log.Count("Adding base data"), 1u);
    ASSERT_EQ(transport->sent.size(), 2u);
    // Base fields first, then the request data; a number member adds nothing.
    EXPECT_EQ(transport->sent[0].body, "version=1.2.3&device=TestPhone&interface=" +
                                           WebForm::Escape(UtilityController::CalcInterfaceType()) +
                                           "&Data%5Bfirebase_token%5D=tok%20en%261&plain=p");
    // The second request had no data of its own, so a fourth field here would mean that the first
    // request's data had leaked into the shared base form.
    WebForm second = WebForm::Parse(transport->sent[1].body);
    ASSERT_EQ(second.fields().size(), 3u);
    EXPECT_EQ(second.fields()[0].first, "version");
    EXPECT_EQ(second.fields()[1].first, "device");
    EXPECT_EQ(second.fields()[2].first, "interface");
    EXPECT_EQ(web->baseData->fields().size(), 3u);

    // Sent again, the request carries the same body and completes afresh.
    first->Send(0);
    // Sending again clears the completed state at once, before a frame has run; otherwise Finish
    // would return with the old answer.
    EXPECT_FALSE(first->isComplete());
    Finish(first);
    ASSERT_EQ(transport->sent.size(), 3u);
    EXPECT_EQ(transport->sent[2].body, transport->sent[0].body);
    EXPECT_TRUE(first->response);
}

TEST_F(SelvoWebController, JsonPostTypeSendsTheRequestDataAsText) {
    auto request = web->Request(nullptr, "&task=X", "json", 0, "default", false, std::nullopt,
                                "JSON", Json{{"a", "b"}});
    Finish(request);
    // With this post type the request data alone is the body, as JSON text and without base
    // fields.
    EXPECT_EQ(transport->sent[0].body, R"({"a":"b"})");
    EXPECT_EQ(request->headers["Content-Type"], "application/json");
}

TEST_F(SelvoWebController, AnswersAndFailuresComplete) {
    auto ok = web->Request("&task=A");
    EXPECT_FALSE(ok->isComplete());  // runs on the main loop
    Finish(ok);
    ASSERT_TRUE(ok->GetResponse());
    EXPECT_FALSE(ok->isNull);
    EXPECT_TRUE(ok->response->isSuccess);
    // The envelope is unwrapped: json holds the payload, not the object around it.
    EXPECT_EQ(ok->response->json, (Json{{"ok", 1}}));
    EXPECT_EQ(web->GetRequest("default"), ok);
    EXPECT_TRUE(web->CalcIsCompleted("default"));

    // An empty address completes on the spot, without a frame step. It never reaches the transport
    // and does not replace the last request stored under "default".
    auto empty = web->Request("");
    EXPECT_TRUE(empty->isComplete());
    EXPECT_EQ(empty->error, "Empty url");
    EXPECT_FALSE(empty->response);
    EXPECT_EQ(web->GetRequest("default"), ok);  // nothing logged
    EXPECT_EQ(transport->sent.size(), 1u);

    transport->responder = [](const HttpRequestSpec&) {
        return ScriptedTransport::ConnectionError("Could not connect to server");
    };
    auto down = web->Request("&task=A");
    Finish(down);
    // A connection failure leaves no response object at all; the transport's error text is on the
    // request itself.
    EXPECT_FALSE(down->GetResponse());
    EXPECT_TRUE(down->isNull);
    EXPECT_EQ(down->error, "Could not connect to server");

    // The server did answer, only with an empty body, so a response exists and carries the error,
    // unlike the connection failure above.
    transport->responder = [](const HttpRequestSpec&) { return HttpResult{false, "", 500, ""}; };
    auto blank = web->Request("&task=A");
    Finish(blank);
    ASSERT_TRUE(blank->response);
    EXPECT_TRUE(blank->isNull);
    EXPECT_EQ(blank->response->error, "Request Failure");
}

TEST_F(SelvoWebController, LogLinesNeverShowCredentials) {
    transport->responder = [](const HttpRequestSpec&) {
        return ScriptedTransport::Envelope(
            R"({"Success":true,"Payload":{"Username":"Bob","Passcode":"pc-9911"}})");
    };
    // Capturing starts before the request is issued, so the lines for sending and for receiving
    // are both covered.
    engine::testing::LogCapture log;
    auto request = web->Request(
        "&task=Authorize&Username=game&Password=pw-4242&AppUsername=Bob&AppPasscode=ac-7777&r=");
    Finish(request);
    EXPECT_EQ(log.Count("pw-4242"), 0u) << log.Text();
    EXPECT_EQ(log.Count("ac-7777"), 0u) << log.Text();
    EXPECT_EQ(log.Count("pc-9911"), 0u) << log.Text();
    // The expected text ends with the mask directly after "Password=", which shows that the
    // parameter name stays readable and only its value is replaced.
    EXPECT_EQ(log.Count(std::string("Issuing request to http://api.test/api?v=1&task=Authorize&"
                                    "Username=game&Password=") +
                        LogMasking::kMask),
              1u)
        << log.Text();
    EXPECT_EQ(log.Count("Posting with post type form"), 1u);
    EXPECT_EQ(log.Count("Receiving response from "), 1u);
    // What is sent keeps the real values.
    EXPECT_NE(transport->sent[0].url.find("Password=pw-4242"), std::string::npos);
    // Masking applies to the log text alone; the caller still gets the real passcode.
    EXPECT_EQ(request->response->json["Passcode"], "pc-9911");
}

TEST_F(SelvoWebController, LoadingIndicatorLivesWhileTheExchangeRuns) {
    int built = 0;
    web->loadingTemplate = engine::Prefab{"Loading", [&](engine::GameObject&) { ++built; }};
    // Three polls without an answer keep the exchange open, so the indicator can be examined
    // before Finish ends it.
    transport->pollsBeforeDone = 3;
    auto parent = engine::GameObject::Create("Panel");
    auto request = web->Request(parent->transform(), "&task=A", "json", 0, "default", true);
    // The indicator is built during the Request call, not on the next frame.
    EXPECT_EQ(built, 1);
    ASSERT_TRUE(request->loading);
    EXPECT_EQ(request->loading->transform()->parent(), parent->transform());
    EXPECT_EQ(request->loading->transform()->localPosition(), glm::vec3(0, 0, -5));
    Finish(request);
    EXPECT_FALSE(request->loading);

    // The last argument switches the indicator off, so the count of built templates stays at one.
    web->Request(nullptr, "&task=A", "json", 0, "default", false);
    EXPECT_EQ(built, 1);
}

TEST_F(SelvoWebController, TheSpinnerTurnsWhileShown) {
    web->loadingTemplate = Loading::MakePrefab();
    // Far more polls than the ten frames below, so the indicator is not removed while its rotation
    // is measured.
    transport->pollsBeforeDone = 1000;
    auto request = web->Request("&task=A");
    ASSERT_TRUE(request->loading);
    auto* spinner = request->loading->GetComponentInChildren<Loading>();
    ASSERT_NE(spinner, nullptr);
    harness.StepFrames(10);  // half a second
    // Angles read back from 0 to 360, so a turn of -100 degrees in half a second shows as 260. The
    // spinner inside has its own, different rotation.
    EXPECT_NEAR(request->loading->transform()->localEulerAngles().z, 360.0f - 100.0f, 1.0f);
    EXPECT_NEAR(spinner->transform()->localEulerAngles().z, 200.0f, 1.0f);
}

// A routine that waits for one exchange and keeps what it came to.
class ExchangeCaller : public engine::Behaviour {
  public:
    // Stays empty until the awaited exchange returns, which is how the test tells a waiting
    // routine from a resumed one.
    std::optional<ExchangeResult> outcome;
    engine::Routine Run(std::shared_ptr<WebRequest> request) {
        Exchange exchange(std::move(request));
        outcome = co_await exchange;
    }
};

TEST_F(SelvoWebController, AnExchangeResumesItsRoutineWithWhatTheRequestCameTo) {
    struct Case {
        const char* name;
        HttpResult answer;
        bool answered;
        bool expired;
        std::string error;
    };
    // A refusal by the server still counts as answered. Of the two refusals only "Not Authorized"
    // is marked expired; "Bad Name" is an ordinary error. Without an answer, the transport's text
    // becomes the error.
    const Case cases[] = {
        {"success", ScriptedTransport::Envelope(R"({"Success":true,"Payload":{"ok":1}})"), true,
         false, ""},
        {"expired", ScriptedTransport::Envelope(R"({"Success":false,"Error":"Not Authorized"})"),
         true, true, "Not Authorized"},
        {"refused", ScriptedTransport::Envelope(R"({"Success":false,"Error":"Bad Name"})"), true,
         false, "Bad Name"},
        {"no answer", ScriptedTransport::ConnectionError("connection refused"), false, false,
         "connection refused"},
    };
    auto* caller = engine::GameObject::Create("Caller")->AddComponent<ExchangeCaller>();
    // Keeps the exchange pending beyond the first frame, so the check for resuming too early has
    // something to catch.
    transport->pollsBeforeDone = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The lambda refers to the current case, which is enough because the exchange finishes
        // within the same pass.
        transport->responder = [&](const HttpRequestSpec&) { return c.answer; };
        // A result left from the previous case would look like an early resumption and would also
        // end StepUntil at once.
        caller->outcome.reset();
        auto request = web->Request("&task=AppLog");
        caller->StartCoroutine(caller->Run(request));
        harness.StepFrames(1);
        EXPECT_FALSE(caller->outcome) << "resumed before the request was complete";
        ASSERT_TRUE(harness.StepUntil([&] { return caller->outcome.has_value(); }, 10));
        EXPECT_TRUE(request->isComplete());
        EXPECT_EQ(caller->outcome->response != nullptr, c.answered);
        EXPECT_EQ(caller->outcome->expired, c.expired);
        EXPECT_EQ(caller->outcome->error, c.error);
    }
}

}  // namespace
}  // namespace Korvane::Selvo

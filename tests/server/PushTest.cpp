// Push messages: registering a device, following topics, fetching after a
// cursor, and the admin's send.
#include <sstream>

#include "ServerFixture.h"
#include "server/push/PushAdmin.h"
#include "server/push/PushService.h"
#include "server/tasks/TaskDispatcher.h"

namespace Korvane::Cryptsum::Server::Testing {
namespace {

class PushTest : public ServerFixture {
  protected:
    // A device with its own session: registered and following "/topics/all".
    struct Device {
        // Held by pointer so that a Device can be moved out of NewDevice whether or not TestClient
        // itself can be moved.
        std::unique_ptr<TestClient> client;
        std::string token;
    };
    // The order matters: registering needs an authorized session, and subscribing needs the token
    // that registering hands out. Failures are only recorded, so a test still gets a Device,
    // perhaps with an empty token.
    Device NewDevice(int port, const std::string& topic = "/topics/all") {
        Device device{std::make_unique<TestClient>(port), ""};
        EXPECT_TRUE(device.client->Authorize().success);
        Answer registered = device.client->Call("&task=RegisterPushDevice");
        EXPECT_TRUE(registered.success) << registered.error;
        device.token = registered.payload.value("Token", "");
        EXPECT_TRUE(Subscribe(device, topic).success);
        return device;
    }
    Answer Subscribe(Device& device, const std::string& topic) {
        return device.client->Call("&task=SubscribePushTopic&Token=" + Encode(device.token) +
                                   "&Topic=" + Encode(topic));
    }
    // With an empty `after` the parameter is left out of the request altogether, which asks for
    // messages without acknowledging any.
    Answer Fetch(Device& device, const std::string& after = "") {
        std::string query = "&task=FetchPushMessages&Token=" + Encode(device.token);
        if (!after.empty()) query += "&After=" + after;
        return device.client->Call(query);
    }
    // The bodies keep the order of the answer, so comparing the lists also checks the order of
    // delivery.
    static std::vector<std::string> Bodies(const Answer& answer) {
        std::vector<std::string> bodies;
        for (const auto& message : answer.payload["Messages"])
            bodies.push_back(message["Body"].get<std::string>());
        return bodies;
    }
    // Sends through the admin code on the running server, not over a client's request. The
    // returned text is what the command printed, including the number of devices reached.
    std::string Send(const std::string& topic, const std::string& body) {
        std::ostringstream out, err;
        EXPECT_EQ(PushAdmin::Send(*server_, topic, "Title", body, out, err), 0) << err.str();
        return out.str();
    }
    using BodyList = std::vector<std::string>;
};

// A device gets what was sent to its topics after it followed them, once it has
// acknowledged a message it is never handed out again (also to the same token
// in a later session), and a device registered later gets no older message.
TEST_F(PushTest, MessagesReachTheDevicesFollowingTheTopicAndAreNotReplayed) {
    Device first = NewDevice(port_);
    EXPECT_NE(first.token.size(), 0u);
    // The device follows "/topics/all" and the message goes to "all": both spellings mean one
    // topic. The line break in the expected text also tells "1 device" from "1 devices".
    EXPECT_NE(Send("all", "one").find("reached 1 device\n"), std::string::npos);

    // Registered after "one" was sent, so this device may only ever see "two" and later messages.
    Device second = NewDevice(port_, "all");
    EXPECT_NE(second.token, first.token);
    EXPECT_NE(Send("/topics/all", "two").find("reached 2 devices\n"), std::string::npos);
    EXPECT_NE(Send("news", "elsewhere").find("reached 0 devices\n"), std::string::npos);

    Answer got = Fetch(first);
    ASSERT_TRUE(got.success) << got.error;
    EXPECT_EQ(Bodies(got), (BodyList{"one", "two"}));
    EXPECT_EQ(got.payload["Messages"][0]["Topic"], "/topics/all");
    EXPECT_EQ(got.payload["Messages"][0]["Title"], "Title");
    EXPECT_EQ(got.payload["More"], false);
    const std::string cursor = std::to_string(got.payload["Cursor"].get<std::int64_t>());
    EXPECT_EQ(Bodies(Fetch(second)), (BodyList{"two"}));

    // Not acknowledged yet: asked again, the same two come back.
    EXPECT_EQ(Bodies(Fetch(first)).size(), 2u);
    // Sending the cursor back as "After" is what acknowledges the two messages.
    EXPECT_TRUE(Bodies(Fetch(first, cursor)).empty());
    // A new session of the same device, with no memory of its cursor, and an
    // older "After" do not bring them back.
    Device again{std::make_unique<TestClient>(port_), first.token};
    // Same token but a new client, so the server sees another session. Registering with the known
    // token has to return that token and the cursor kept on the server, not create a new device.
    ASSERT_TRUE(again.client->Authorize().success);
    Answer renewed = again.client->Call("&task=RegisterPushDevice&Token=" + Encode(first.token));
    EXPECT_EQ(renewed.payload["Token"], first.token);
    EXPECT_EQ(renewed.payload["Cursor"].get<std::int64_t>(), std::stoll(cursor));
    EXPECT_TRUE(Bodies(Fetch(again)).empty());
    EXPECT_TRUE(Bodies(Fetch(again, "1")).empty());

    // An "After" past the newest message acknowledges nothing that is yet to come.
    EXPECT_TRUE(Bodies(Fetch(second, "999")).empty());
    // Had 999 been stored as the cursor, "three" would count as already seen and never arrive.
    // "two" does not come back, so the request did acknowledge everything sent up to then.
    Send("all", "three");
    EXPECT_EQ(Bodies(Fetch(second)), (BodyList{"three"}));
}

TEST_F(PushTest, AFetchHandsOutAPageAtATime) {
    Device device = NewDevice(port_);
    // The loop includes kFetchMax itself and so sends one message more than a page holds: m0 up to
    // the one numbered kFetchMax, which alone is left for the second page.
    for (int i = 0; i <= PushService::kFetchMax; ++i) Send("all", "m" + std::to_string(i));
    Answer page = Fetch(device);
    ASSERT_EQ(page.payload["Messages"].size(), static_cast<std::size_t>(PushService::kFetchMax));
    EXPECT_EQ(page.payload["More"], true);
    Answer rest = Fetch(device, std::to_string(page.payload["Cursor"].get<std::int64_t>()));
    EXPECT_EQ(Bodies(rest), (BodyList{"m" + std::to_string(PushService::kFetchMax)}));
    EXPECT_EQ(rest.payload["More"], false);
}

TEST_F(PushTest, RefusedRequestsNameTheirError) {
    Device device = NewDevice(port_);
    const std::string token = "&Token=" + Encode(device.token);
    // The topic consists of letters only, so its length is the one thing it can be refused for.
    const std::string longTopic(65, 'a');
    struct Case {
        std::string query;
        std::string error;
    };
    // "2x" shows that the whole text has to be a number, not just its beginning. "a%20b" arrives
    // as a name with a space, and "%2Ftopics%2F" as the prefix with no name after it.
    const std::vector<Case> cases = {
        {"&task=FetchPushMessages", PushService::kUnknownDevice},
        {"&task=FetchPushMessages&Token=not-a-device", PushService::kUnknownDevice},
        {"&task=FetchPushMessages" + token + "&After=-1", "Invalid Value"},
        {"&task=FetchPushMessages" + token + "&After=2x", "Invalid Value"},
        {"&task=SubscribePushTopic&Token=nobody&Topic=all", PushService::kUnknownDevice},
        {"&task=SubscribePushTopic" + token + "&Topic=", PushService::kInvalidTopic},
        {"&task=SubscribePushTopic" + token + "&Topic=a%20b", PushService::kInvalidTopic},
        {"&task=SubscribePushTopic" + token + "&Topic=%2Ftopics%2F", PushService::kInvalidTopic},
        {"&task=SubscribePushTopic" + token + "&Topic=" + longTopic, PushService::kInvalidTopic},
    };
    for (const Case& c : cases) {
        Answer answer = device.client->Call(c.query);
        EXPECT_FALSE(answer.success) << c.query;
        EXPECT_EQ(answer.error, c.error) << c.query;
    }
    // This client never authorizes. Its second request carries the valid token of another device
    // and is still refused, so a token does not replace a session.
    TestClient stranger(port_);
    EXPECT_EQ(stranger.Call("&task=RegisterPushDevice").error, "Not Authorized");
    EXPECT_EQ(stranger.Call("&task=FetchPushMessages" + token).error, "Not Authorized");

    std::ostringstream out, err;
    // Both calls write to the same two streams. `out` has to be empty after them, so a refused
    // send reports no devices reached.
    EXPECT_EQ(PushAdmin::Send(*server_, "all", "", "", out, err), 1);
    EXPECT_NE(err.str().find("body"), std::string::npos);
    EXPECT_EQ(PushAdmin::Send(*server_, "a b", "", "text", out, err), 1);
    EXPECT_TRUE(out.str().empty());
}

}  // namespace
}  // namespace Korvane::Cryptsum::Server::Testing

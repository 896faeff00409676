/*
 * Runs CurlTransport against a real HTTP server on the loopback interface, started and stopped by
 * the fixture for each test. A test submits a request, gets a handle and polls it through Wait
 * until a result arrives. The server's echo route reports the body, cookie and header it received,
 * which lets the tests see what was really sent.
 */
#include <gtest/gtest.h>

#include <httplib.h>

#include <chrono>
#include <optional>
#include <thread>

#include "framework/web/CurlTransport.h"

namespace Korvane::Selvo {
namespace {

// Polls as the main loop does, a few milliseconds per frame, bounded.
std::optional<HttpResult> Wait(CurlTransport& transport, HttpTransport::Handle handle) {
    // 1000 rounds of 5 ms give up after roughly five seconds, so a stuck exchange fails the
    // caller's assertion instead of hanging the run.
    for (int frame = 0; frame < 1000; ++frame) {
        if (auto result = transport.Poll(handle)) return result;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return std::nullopt;
}

class SelvoCurlTransport : public testing::Test {
  protected:
    void SetUp() override {
        // The answer is body|cookie|X-Test, with nothing between the bars for a header that was
        // not sent.
        server.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_header("Set-Cookie", "sid=abc; Path=/");
            res.set_content(req.body + "|" + req.get_header_value("Cookie") + "|" +
                                req.get_header_value("X-Test"),
                            "text/plain");
        });
        server.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            res.set_content("late", "text/plain");
        });
        // Binding happens before the thread starts, so the port chosen by the system is known
        // here. The loop below then waits until the server is listening.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void TearDown() override {
        // Must come before the join, because the thread's listen call returns only once the server
        // is stopped.
        server.stop();
        thread.join();
    }
    std::string Url(const char* path) { return "http://127.0.0.1:" + std::to_string(port) + path; }

    httplib::Server server;
    int port = 0;
    std::thread thread;
};

TEST_F(SelvoCurlTransport, PostsAndKeepsTheSessionCookie) {
    CurlTransport transport;
    HttpRequestSpec spec{Url("/echo"), "POST", "a=1", {{"X-Test", "yes"}}, 5};
    auto first = Wait(transport, transport.Submit(spec));
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->connectionError);
    EXPECT_EQ(first->status, 200);
    EXPECT_EQ(first->body, "a=1||yes");

    // The cookie set by the first answer has to come back from the same transport without being in
    // the spec.
    auto second = Wait(transport, transport.Submit(spec));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->body, "a=1|sid=abc|yes");

    transport.ClearCookies();
    auto third = Wait(transport, transport.Submit(spec));
    ASSERT_TRUE(third);
    EXPECT_EQ(third->body, "a=1||yes");
}

TEST_F(SelvoCurlTransport, RefusedAndTimedOutExchangesAreConnectionErrors) {
    CurlTransport transport;
    // The limit of 1 second runs out before the route answers at 1.5 seconds.
    auto timedOut = Wait(transport, transport.Submit({Url("/slow"), "GET", "", {}, 1}));
    ASSERT_TRUE(timedOut);
    EXPECT_TRUE(timedOut->connectionError);
    EXPECT_FALSE(timedOut->error.empty());

    server.stop();
    auto refused = Wait(transport, transport.Submit({Url("/echo"), "POST", "", {}, 2}));
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->connectionError);
    EXPECT_FALSE(refused->error.empty());
    EXPECT_TRUE(refused->body.empty());
}

TEST_F(SelvoCurlTransport, ManyExchangesInFlightAllComplete) {
    CurlTransport transport;
    std::vector<HttpTransport::Handle> handles;
    for (int i = 0; i < 8; ++i)
        handles.push_back(transport.Submit({Url("/echo"), "POST", std::to_string(i), {}, 5}));
    // Cancelled without ever being polled; the other seven must still finish.
    transport.Cancel(handles.back());
    handles.pop_back();
    for (size_t i = 0; i < handles.size(); ++i) {
        auto result = Wait(transport, handles[i]);
        ASSERT_TRUE(result);
        // Only the part before the first bar is compared, since whether a cookie is present
        // depends on which exchanges finished earlier. The number ties the answer to its own
        // handle.
        EXPECT_EQ(result->body.substr(0, result->body.find('|')), std::to_string(i));
    }
}

}  // namespace
}  // namespace Korvane::Selvo

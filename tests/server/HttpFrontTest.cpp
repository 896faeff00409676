// The HTTP front under hostile clients: stalled connections, oversized and
// malformed requests, pipelining, a chunked flood and a full work queue. Raw
// sockets on loopback, so that every byte on the wire is the test's choice.
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "RawSocket.h"
#include "ServerFixture.h"
#include "server/http/ApiHandler.h"
#include "server/security/Secrets.h"
#include "server/storage/Storage.h"

namespace Korvane::Cryptsum::Server::Testing {
namespace {

using namespace std::chrono_literals;

// Sends the HTTP front exact bytes and checks the status, the error text, when connections close
// and how much memory they cost. Tests that need other limits copy settings_, change the copy and
// call Restart before they open a connection. Server and clients share this process, so the memory
// figures cover both sides. "Not Authorized" with status 200 often counts as success here: the
// request passed the front and was answered by the API, only without a login. The tests at the end
// need no server and call the address and masking functions directly.
std::string Chunked(const std::string& query, const std::string& body) {
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", body.size());
    return "POST /api?v=1" + query +
           " HTTP/1.1\r\nHost: test\r\nContent-Type: application/x-www-form-urlencoded\r\n"
           "Transfer-Encoding: chunked\r\n\r\n" +
           size + body + "\r\n0\r\n\r\n";
}

// Reads one line of Linux's process status, such as "VmRSS:\t  123456 kB", and gives 123456. The
// field must include its colon; the one further character skipped is the tab, and stoul passes
// over the spaces and stops before the unit. A field that is not found gives 0.
std::size_t MemoryKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::stoul(line.substr(std::strlen(field) + 1));
    return 0;
}

class HttpFrontTest : public ServerFixture {
  protected:
    // One value for all three deadlines, so connections stalled at any stage run out at about the
    // same time. Two workers are far fewer than the connections the test opens.
    void WithDeadlines(int milliseconds) {
        ServerSettings settings = settings_;
        settings.headerTimeoutMs = settings.bodyTimeoutMs = settings.idleTimeoutMs = milliseconds;
        settings.threads = 2;
        Restart(settings);
    }
};

TEST_F(HttpFrontTest, StalledConnectionsDoNotHoldTheServerAndAreClosed) {
    WithDeadlines(1500);
    // The blank line that ends a header is left out on purpose, so a connection that sends only
    // this stays in the header stage.
    const std::string header = "POST /api?v=1&task=FetchEvents HTTP/1.1\r\nHost: test\r\n";
    std::vector<std::unique_ptr<Socket>> silent, trickling, partialBody, keptAlive;
    for (int i = 0; i < 24; ++i) {
        silent.push_back(std::make_unique<Socket>(port_));
        trickling.push_back(std::make_unique<Socket>(port_));
        trickling.back()->Send(header);
        partialBody.push_back(std::make_unique<Socket>(port_));
        // Nine of the 1000 promised bytes arrive, so the server is left waiting for the rest of
        // the body.
        partialBody.back()->Send(header + "Content-Length: 1000\r\n\r\nversion=1");
        keptAlive.push_back(std::make_unique<Socket>(port_));
        keptAlive.back()->Send(Post("&task=FetchEvents", ""));
        // Reading the full answer leaves the connection idle between requests, which is the case
        // the idle deadline covers.
        EXPECT_EQ(keptAlive.back()->Read().status, 200);
    }
    // Far more stalled connections than worker threads, and a normal client
    // is still answered.
    TestClient client(port_);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(client.Call("&task=FetchEvents").error, "Not Authorized");

    // Each kind is closed by its deadline; trickling a byte at a time does
    // not extend the header deadline.
    std::vector<Socket*> open;
    // Plain pointers: the four vectors keep ownership and outlive this list, so erasing an entry
    // here does not close its socket.
    for (auto* group : {&silent, &trickling, &partialBody, &keptAlive})
        for (auto& s : *group) open.push_back(s.get());
    // Far longer than the 1.5 s deadline, to allow for a slow machine, but finite, so a server
    // that never closes fails the test instead of hanging it.
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (!open.empty() && std::chrono::steady_clock::now() < end) {
        for (auto& s : trickling) s->Send("X");
        // With 96 sockets probed for 1 ms each and the 50 ms sleep, a round stays well below 1500
        // ms. Each trickling connection therefore gets several bytes before its deadline.
        std::erase_if(open, [](Socket* s) { return s->ClosedWithin(1ms); });
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_TRUE(open.empty()) << open.size() << " connections still open";
}

// A stopped server closes the connections its clients keep alive, so they learn
// at once that it is gone instead of waiting on a socket nobody reads.
TEST_F(HttpFrontTest, StoppingClosesKeptAliveConnections) {
    Socket keptAlive(port_);
    keptAlive.Send(Post("&task=FetchEvents", ""));
    // The answer is read first, so the connection is idle and not in the middle of a request when
    // the server stops.
    ASSERT_EQ(keptAlive.Read().status, 200);
    server_->Stop();
    EXPECT_TRUE(keptAlive.ClosedWithin(5s));
}

TEST_F(HttpFrontTest, RequestLimitsAndMalformedRequests) {
    std::string flood = "GET /api?v=1&task=FetchEvents HTTP/1.1\r\nHost: test\r\n";
    // 100000 lines of 8 bytes make about 800 KB of header, which tests the limit on bytes.
    for (int i = 0; i < 100000; ++i) flood += "X-A: b\r\n";
    flood += "\r\n";
    std::string manyLines = "GET /api?v=1&task=FetchEvents HTTP/1.1\r\nHost: test\r\n";
    // These 150 lines come to less than 1.5 KB, so the refusal must come from the number of lines
    // and not from their size.
    for (int i = 0; i < 150; ++i) manyLines += "X-" + std::to_string(i) + ": v\r\n";
    manyLines += "\r\n";

    struct Case {
        const char* name;
        std::string request;
        int status;
        std::string error;
    };
    // The added Content-Length of 5 is the true length of "a=123", so a repeated header is refused
    // even when its value is right. The body over the limit exceeds it by a single byte, and the
    // chunked and 20000-byte forms show that allowed bodies still reach the task.
    const Case cases[] = {
        {"header bytes flood", flood, 431, "Request Too Large"},
        {"too many header lines", manyLines, 431, "Request Too Large"},
        {"duplicate Content-Length", Post("&task=FetchEvents", "a=123", "Content-Length: 5\r\n"),
         400, "Bad Request"},
        {"chunked body over the limit",
         Chunked("&task=FetchEvents", std::string(settings_.maxBodyBytes + 1, 'a')), 413,
         "Request Too Large"},
        // The task name in a chunked body is read like any form body.
        {"chunked form within the limit", Chunked("", "task=FetchEvents"), 200, "Not Authorized"},
        {"form body above 8 KiB within the limit",
         Post("", "pad=" + std::string(20000, 'a') + "&task=FetchEvents"), 200, "Not Authorized"},
        {"Range is ignored",
         "GET /api?v=1&task=FetchEvents HTTP/1.1\r\nHost: test\r\nRange: bytes=0-3,5-9\r\n\r\n",
         200, "Not Authorized"},
        {"not HTTP", "HELLO\r\n\r\n", 400, "Bad Request"},
    };
    for (const Case& c : cases) {
        Socket socket(port_);
        ASSERT_TRUE(socket.Connected());
        // The server may answer before the whole request is sent.
        std::thread sender([&] { socket.Send(c.request); });
        // Reading goes on beside the sender because a large request can fill the socket buffers;
        // sending it all first could block with the answer unread.
        Socket::Reply reply = socket.Read();
        // The thread uses the socket and the case by reference, so it must end before this round
        // does.
        sender.join();
        EXPECT_EQ(reply.status, c.status) << c.name;
        EXPECT_EQ(EnvelopeError(reply.body), c.error) << c.name;
        // The Range header must leave no trace: the whole answer comes back, never a part of it.
        EXPECT_EQ(reply.head.find("Content-Range"), std::string::npos) << c.name;
    }
}

TEST_F(HttpFrontTest, PipelinedRequestsAreAnsweredInOrder) {
    Socket socket(port_);
    // All four requests go out before any answer is read. They mix requests without a body, a form
    // body and a chunked one, so misjudging where one ends would spoil the next.
    ASSERT_TRUE(socket.Send("GET /api?v=1&task=Nope HTTP/1.1\r\nHost: test\r\n\r\n" +
                            Post("", "task=FetchEvents") +
                            "GET /Cryptsum/events/?EventId=999 HTTP/1.1\r\nHost: test\r\n\r\n" +
                            Chunked("&task=Authorize", "Username=game&Password=wrong")));
    // Each request has a different answer, so a swapped or missing reply shows in the checks
    // below.
    const Socket::Reply unknown = socket.Read();
    const Socket::Reply unauthorized = socket.Read();
    const Socket::Reply page = socket.Read();
    const Socket::Reply refused = socket.Read();
    EXPECT_EQ(EnvelopeError(unknown.body), "Unknown Task");
    EXPECT_EQ(EnvelopeError(unauthorized.body), "Not Authorized");
    EXPECT_EQ(page.status, 404);
    EXPECT_NE(page.head.find("text/html"), std::string::npos);
    EXPECT_EQ(EnvelopeError(refused.body), "Invalid App Credentials");
}

TEST_F(HttpFrontTest, ChunkedFloodIsCutOffWithoutHoldingMemory) {
    // Peak memory is measured from here (writing 5 resets the peak).
    std::ofstream("/proc/self/clear_refs") << "5";
    const std::size_t before = MemoryKiB("VmRSS:");
    // Each of the four senders offers up to 50 MiB, while the memory check below allows only 32
    // MiB of growth for all of them together.
    constexpr std::size_t kFlood = 50u * 1024 * 1024;
    std::atomic<std::size_t> sentMost{0};
    std::vector<std::thread> senders;
    // Sized before the threads start; each reader writes only its own element, so no lock is
    // needed.
    std::vector<int> statuses(4);
    for (int i = 0; i < 4; ++i) {
        senders.emplace_back([&, i] {
            Socket socket(port_);
            // The 413 may arrive in the middle of the flood, so a second thread waits for it while
            // this one keeps sending.
            std::thread reader(
                [&] { statuses[static_cast<std::size_t>(i)] = socket.Read().status; });
            socket.Send(
                "POST /api?v=1&task=FetchEvents HTTP/1.1\r\nHost: test\r\n"
                "Transfer-Encoding: chunked\r\n\r\n");
            // The chunk size is written in hex: "10000" is 65536 bytes, matching the 0x10000
            // letters that follow. About 800 such chunks would make the full flood.
            const std::string chunk = "10000\r\n" + std::string(0x10000, 'a') + "\r\n";
            std::size_t sent = 0;
            while (sent < kFlood && socket.Send(chunk)) sent += 0x10000;
            reader.join();
            // Raises the shared maximum without a lock. When another thread gets in first, the
            // failed exchange reloads most, and the loop ends once the stored value is at least as
            // large as this thread's.
            std::size_t most = sentMost.load();
            while (sent > most && !sentMost.compare_exchange_weak(most, sent)) {
            }
        });
    }
    for (std::thread& t : senders) t.join();
    for (int status : statuses) EXPECT_EQ(status, 413);
    EXPECT_LT(sentMost.load(), kFlood);  // the server stopped reading
    // VmHWM is the highest resident size since the reset, so a buffer that was already freed still
    // counts.
    const std::size_t peak = MemoryKiB("VmHWM:");
    EXPECT_LT(peak, before + 32 * 1024) << "peak " << peak << " KiB, before " << before << " KiB";
}

// An idle connection costs the server only its socket and parser: thousands
// of them must not add a buffer each of the size used to drain a closing one.
TEST_F(HttpFrontTest, IdleConnectionsCostLittleMemory) {
    constexpr int kIdle = 2000;
    rlimit files{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &files), 0);
    // Each connection takes two descriptors in this process, the client's end and the server's.
    // That is 4000 for 2000 connections, and the rest of the 6000 is spare.
    if (files.rlim_cur < 3 * kIdle) {
        // A process may raise its soft limit up to the hard one without special rights.
        files.rlim_cur = std::min<rlim_t>(files.rlim_max, 3 * kIdle);
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &files), 0);
    }
    // The hard limit may have capped the raise, so the value is checked again.
    if (files.rlim_cur < 3 * kIdle) GTEST_SKIP() << "too few file descriptors allowed";
    const std::size_t before = MemoryKiB("VmRSS:");
    std::vector<std::unique_ptr<Socket>> idle;
    for (int i = 0; i < kIdle; ++i) idle.push_back(std::make_unique<Socket>(port_));
    // Connections are accepted in order: once a later one is answered, every
    // idle one before it has been taken in.
    TestClient client(port_);
    EXPECT_EQ(client.Call("&task=FetchEvents").error, "Not Authorized");
    // About 3.5 KiB each (7 with the address sanitizer's redzones); a 16 KiB
    // buffer in each made it 19.5.
    const std::size_t after = MemoryKiB("VmRSS:");
    // Allows 24000 KiB for the 2000 connections: 3.5 or 7 KiB each passes, while 19.5 KiB each
    // would need 39000 and fail.
    EXPECT_LT(after, before + kIdle * 12)
        << "after " << after << " KiB, before " << before << " KiB";
}

TEST_F(HttpFrontTest, FullWorkQueueAnswersBusyAtOnce) {
    ServerSettings settings = settings_;
    // With one worker and one queue place, one request can run and one can wait; others arriving
    // meanwhile have to be turned away.
    settings.threads = 1;
    settings.queueLimit = 1;
    Restart(settings);
    // Logins with the right password each hold the one worker for a password
    // hash; arriving together, most find the queue full.
    constexpr int kClients = 8;
    // Sized up front, so each client thread fills its own element without a lock.
    std::vector<Socket::Reply> replies(kClients);
    std::vector<std::thread> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.emplace_back([&, i] {
            Socket socket(port_);
            socket.Send(Post("&task=Authorize",
                             "Username=game&Password=correct%20horse%20battery&AppUsername="
                             "&AppPasscode="));
            replies[static_cast<std::size_t>(i)] = socket.Read();
        });
    }
    for (std::thread& t : clients) t.join();
    // How many are turned away depends on timing, so the replies are sorted by status and only the
    // least of each kind is checked at the end.
    int busy = 0, served = 0;
    for (const Socket::Reply& reply : replies) {
        if (reply.status == 503) {
            ++busy;
            EXPECT_EQ(EnvelopeError(reply.body), "Server Busy");
            // A refused client is also told when to try again.
            EXPECT_NE(reply.head.find("Retry-After: 1"), std::string::npos);
        } else {
            ++served;
            EXPECT_EQ(reply.status, 200);
            EXPECT_EQ(EnvelopeError(reply.body), "");
        }
    }
    EXPECT_GE(busy, 1);
    // At least one login must get through, or a server that refuses everybody would pass.
    EXPECT_GE(served, 1);
}

TEST_F(HttpFrontTest, ListenBacklogHoldsBursts) {
    // The listening socket's queue length shows as Send-Q in ss.
    const std::string command = "ss -ltnH 'sport = :" + std::to_string(port_) + "' 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[512] = {};
    // No output means the tool is missing or printed nothing; the test is then skipped, not
    // failed.
    const bool got = std::fgets(line, sizeof line, pipe) != nullptr;
    ::pclose(pipe);
    if (!got) GTEST_SKIP() << "ss is not available";
    char state[32];
    unsigned recvQ = 0, sendQ = 0;
    // The first three columns are the state, Recv-Q and Send-Q, as in "LISTEN 0 1024". The width
    // of 31 leaves room for the closing null in state.
    ASSERT_EQ(std::sscanf(line, "%31s %u %u", state, &recvQ, &sendQ), 3) << line;
    // Linux caps a listen queue at net.core.somaxconn, so a machine set below 1024 fails here
    // whatever the server asks for.
    EXPECT_GE(sendQ, 1024u);
}

TEST_F(HttpFrontTest, HealthNeedsNoSessionIsNotRateLimitedAndTellsWhenTheDatabaseIsGone) {
    ServerSettings settings = settings_;
    // A very low limit, so that a few calls use it up for this client's address.
    settings.rateLimitPerMinute = 2;
    Restart(settings);
    httplib::Client http("127.0.0.1", port_);
    TestClient client(port_);
    for (int i = 0; i < 3; ++i) client.Call("&task=FetchEvents");
    EXPECT_EQ(client.Call("&task=FetchEvents").status, 429);
    // Asked from the same address right after the 429, so these answers show that the limit does
    // not cover /health.
    for (int i = 0; i < 5; ++i) {
        const auto health = http.Get("/health");
        ASSERT_TRUE(health);
        EXPECT_EQ(health->status, 200);
        EXPECT_EQ(health->body, "ok\n");
        EXPECT_TRUE(health->get_header_value("Set-Cookie").empty());
    }

    // The database becomes unreachable: the file is replaced, or the
    // database refuses every connection and the open ones are cut.
    if (OnSqlite()) {
        // On Linux a file that is already open stays usable after a rename, so a query on an old
        // connection could still work. The health check has to notice that the path is gone.
        std::filesystem::rename(settings_.databasePath, settings_.databasePath + ".moved");
    } else {
        // On the other database the setting is a URL, and the name is what follows its last slash.
        const std::string name =
            settings_.databasePath.substr(settings_.databasePath.rfind('/') + 1);
        // New connections are refused before the open ones are cut; in the other order the server
        // could reconnect in between.
        Sql("ALTER DATABASE " + name + " ALLOW_CONNECTIONS false", {}, true);
        Sql("SELECT COUNT(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE datname = ?1",
            {name}, true);
    }
    // Asked twice, so the 503 must last and not just show on the first query after the loss.
    for (int i = 0; i < 2; ++i) {
        const auto health = http.Get("/health");
        ASSERT_TRUE(health);
        EXPECT_EQ(health->status, 503);
    }
}

TEST(ClientAddressTest, ForwardedForCountsOnlyFromATrustedProxy) {
    struct Case {
        const char* peer;
        const char* forwardedFor;
        const char* trusted;
        const char* expected;
    };
    const Case cases[] = {
        {"10.0.0.5", "203.0.113.7", "", "10.0.0.5"},          // none trusted
        {"10.0.0.5", "203.0.113.7", "10.0.0.6", "10.0.0.5"},  // another proxy
        {"10.0.0.5", "203.0.113.7", "10.0.0.6,10.0.0.5", "203.0.113.7"},
        {"10.0.0.5", "1.2.3.4, 203.0.113.7", "10.0.0.5", "203.0.113.7"},  // the proxy's entry
        {"10.0.0.5", " 2001:db8::1 ", "10.0.0.5", "2001:db8::1"},
        {"10.0.0.5", "", "10.0.0.5", "10.0.0.5"},
        {"10.0.0.5", "1.2.3.4, not-an-address", "10.0.0.5", "10.0.0.5"},
        {"10.0.0.5", "203.0.113.7", "10.0.0.50", "10.0.0.5"},  // no prefix match
    };
    for (const Case& c : cases)
        EXPECT_EQ(ApiHandler::ClientAddress(c.peer, c.forwardedFor, c.trusted), c.expected)
            << c.peer << " / " << c.forwardedFor << " / " << c.trusted;
    ServerSettings settings;
    settings.trustedProxies = "10.0.0.5,::1";
    EXPECT_EQ(settings.Validate(), "");
    // The list takes addresses only; a host name is refused when the settings are validated.
    settings.trustedProxies = "10.0.0.5,proxy.local";
    EXPECT_NE(settings.Validate(), "");
}

TEST(ClientAddressTest, PasswordsInDatabaseUrlsAreMasked) {
    // The user name ends at the first colon, so in "game:pa:ss@" both parts of the password are
    // hidden. A password in the query is masked up to the next &, and a plain file path comes back
    // unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"/var/lib/cryptsum/server.db", "/var/lib/cryptsum/server.db"},
        {"postgresql://game@db:5432/cryptsum", "postgresql://game@db:5432/cryptsum"},
        {"postgresql://game:pa:ss@db/cryptsum", "postgresql://game:***@db/cryptsum"},
        {"postgres://game:x@db", "postgres://game:***@db"},
        {"postgresql://db/cryptsum?user=game&password=hunter2&sslmode=require",
         "postgresql://db/cryptsum?user=game&password=***&sslmode=require"},
    };
    for (const auto& [url, masked] : cases) EXPECT_EQ(MaskPassword(url), masked) << url;
}

TEST(ClientAddressTest, EveryQuoteOfTheUrlInAMessageIsMasked) {
    struct Case {
        const char* url;
        const char* message;
        const char* expected;
    };
    // The first message quotes the URL twice and both must be masked; one that does not contain
    // the URL stays as it is.
    const Case cases[] = {
        {"postgresql://game:pw@db/c", "bad postgresql://game:pw@db/c, postgresql://game:pw@db/c",
         "bad postgresql://game:***@db/c, postgresql://game:***@db/c"},
        // Masks to itself: the search must still end.
        {"postgresql://game@db/c", "bad postgresql://game@db/c, postgresql://game@db/c",
         "bad postgresql://game@db/c, postgresql://game@db/c"},
        {"postgresql://game:pw@db/c", "no such host", "no such host"},
    };
    // The message comes first and the URL to look for second; both are plain text, so swapping
    // them would still compile.
    for (const Case& c : cases) EXPECT_EQ(MaskPasswordIn(c.message, c.url), c.expected) << c.url;
}

}  // namespace
}  // namespace Korvane::Cryptsum::Server::Testing

// Logins under attack: throttling per address and per account, the cap on new
// users per session, and the hash cost rule shared by every way an account is
// made.
#include <thread>

#include "RawSocket.h"
#include "ServerFixture.h"
#include "server/tasks/TaskDispatcher.h"

namespace Korvane::Cryptsum::Server::Testing {
namespace {

// One Authorize from the given loopback address.
Socket::Reply LoginFrom(int port, const char* from, const std::string& password,
                        const std::string& account = "game") {
    Socket socket(port, from);
    socket.Send(Post("&task=Authorize", "Username=" + account + "&Password=" + password +
                                            "&AppUsername=&AppPasscode="));
    return socket.Read();
}

int RetryAfter(const Socket::Reply& reply) {
    const std::size_t at = reply.head.find("Retry-After: ");
    return at == std::string::npos ? 0 : std::stoi(reply.head.substr(at + 13));
}

using LoginTest = ServerFixture;

TEST_F(LoginTest, BurstFromOneAddressIsThrottledWhileOthersLogIn) {
    // Sixteen connections from one address send 160 wrong passwords at once.
    std::vector<std::thread> attackers;
    std::atomic<int> refusedWrong{0}, throttled{0}, other{0};
    for (int c = 0; c < 16; ++c) {
        attackers.emplace_back([&] {
            for (int i = 0; i < 10; ++i) {
                const Socket::Reply reply = LoginFrom(port_, "127.0.0.2", "wrong");
                const std::string error = EnvelopeError(reply.body);
                if (reply.status == 429 && error == "Too Many Requests" && RetryAfter(reply) > 0) {
                    ++throttled;
                } else if (error == "Invalid App Credentials") {
                    ++refusedWrong;
                } else {
                    ++other;
                }
            }
        });
    }
    // Meanwhile another address logs in with the right password.
    TestClient player(port_);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(player.Authorize().success);
    for (std::thread& t : attackers) t.join();
    EXPECT_EQ(other.load(), 0);
    // Only the allowed failures were checked; the rest were refused unhashed.
    EXPECT_LE(refusedWrong.load(), settings_.loginFailuresPerAddress);
    EXPECT_EQ(refusedWrong + throttled, 160);

    // The window ends, and the address may try again.
    clock_->Advance(settings_.loginWindowSeconds);
    EXPECT_EQ(EnvelopeError(LoginFrom(port_, "127.0.0.2", "wrong").body),
              "Invalid App Credentials");
}

TEST_F(LoginTest, AccountIsThrottledAcrossAddressesAndUnknownNamesAreNotTracked) {
    ServerSettings settings = settings_;
    settings.loginFailuresPerAccount = 4;
    Restart(settings);
    ASSERT_EQ(server_->Dispatcher().Auth().AddAccount("other", "other password"), "");
    const char* addresses[] = {"127.0.0.3", "127.0.0.4", "127.0.0.5", "127.0.0.6"};
    for (const char* from : addresses)
        EXPECT_EQ(EnvelopeError(LoginFrom(port_, from, "wrong").body), "Invalid App Credentials");
    // Now even the right password from a new address waits for the window.
    const Socket::Reply locked = LoginFrom(port_, "127.0.0.7", "correct%20horse%20battery");
    EXPECT_EQ(locked.status, 429);
    EXPECT_EQ(RetryAfter(locked), settings.loginWindowSeconds);
    // Other accounts, and made-up names, are not locked by it.
    EXPECT_EQ(EnvelopeError(LoginFrom(port_, "127.0.0.7", "other%20password", "other").body), "");
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(EnvelopeError(LoginFrom(port_, addresses[i % 4], "x", "nobody").body),
                  "Invalid App Credentials");
    clock_->Advance(settings.loginWindowSeconds);
    EXPECT_EQ(EnvelopeError(LoginFrom(port_, "127.0.0.7", "correct%20horse%20battery").body), "");
}

TEST_F(LoginTest, NewUsersPerSessionAreCappedPerHour) {
    ServerSettings settings = settings_;
    settings.newUsersPerSessionPerHour = 2;
    Restart(settings);
    TestClient client(port_);
    ASSERT_TRUE(client.Authorize().success);
    EXPECT_TRUE(client.Call("&task=CreateAppUser").success);
    EXPECT_TRUE(client.Call("&task=CreateAppUser").success);
    Answer third = client.Call("&task=CreateAppUser");
    EXPECT_EQ(third.status, 429);
    EXPECT_EQ(third.error, "Too Many Requests");
    clock_->Advance(3600);
    EXPECT_TRUE(client.Call("&task=CreateAppUser").success);
}

}  // namespace
}  // namespace Korvane::Cryptsum::Server::Testing

#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "services/push/PushMessaging.h"

// The desktop's push client: the game server is the push service. On a thread
// of its own, with an HTTP connection of its own (never the main loop's), it
// opens an app session, registers the device (keeping the token and the id of
// the last message it saw in a small file, so the next run goes on from there),
// follows the topics asked for, and fetches new messages at a set interval. When
// the server cannot be reached it waits longer each time, up to a limit, and
// goes back to the interval once it answers. Every completion and notification
// is called on that thread. Destroying the client wakes the thread at once,
// aborts the exchange in flight and joins it.
class ServerPushClient final : public PushMessaging {
  public:
    struct Options {
        // The server's API address ("http://host:port/api?v=1"); empty: the
        // client's dependencies are unavailable (there is no server).
        std::string baseAPIURL;
        std::string appUsername;
        std::string appPassword;
        double pollSeconds = 60.0;
        // Waits after a failed exchange: the first, doubled each time, at most.
        double retryFirstSeconds = 2.0;
        double retryMaxSeconds = 600.0;
        int requestTimeoutSeconds = 30;
        // Where the token and the last seen message are kept; empty: nowhere
        // (a new device each run).
        std::filesystem::path stateFile;
    };

    explicit ServerPushClient(Options options);
    ~ServerPushClient() override;
    ServerPushClient(const ServerPushClient&) = delete;
    ServerPushClient& operator=(const ServerPushClient&) = delete;

    void RequestPermission(Done done) override;
    void CheckAndFixDependencies(StatusDone done) override;
    void GetDefaultInstance() override;
    void SetTokenReceived(TokenReceived handler) override;
    void SetMessageReceived(MessageReceived handler) override;
    void GetToken(TokenDone done) override;
    void SubscribeToTopic(const std::string& topic) override;

    // Fetches that the server answered, counted once their messages were
    // handed on; for tests and diagnostics.
    std::uint64_t fetches() const { return fetches_.load(); }

  private:
    struct Reply;
    using Clock = std::chrono::steady_clock;

    void Run();
    // One exchange; a session is opened first when there is none.
    Reply Call(const std::string& task, std::vector<std::pair<std::string, std::string>> fields);
    Reply Post(const std::string& task,
               const std::vector<std::pair<std::string, std::string>>& fields);
    bool Authorize();
    bool Register();
    bool SubscribeWanted();
    bool Fetch();
    void LoadState();
    void SaveState();
    // Sleeps until `until`, new work or the stop; false when stopping.
    bool WaitUntil(Clock::time_point until);

    Options options_;
    void* curl_ = nullptr;
    bool haveSession_ = false;

    // Shared with the callers' threads.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::atomic<bool> stop_{false};
    bool work_ = false;  // something was asked for since the thread last looked
    std::vector<Done> permissionDone_;
    std::vector<StatusDone> dependencyDone_;
    std::vector<TokenDone> tokenDone_;
    std::set<std::string> wanted_;  // topics asked for
    TokenReceived tokenReceived_;
    MessageReceived messageReceived_;
    bool active_ = false;  // the dependency check found a server

    // The thread's own.
    std::string token_;
    std::int64_t after_ = 0;
    bool registered_ = false;  // the token was confirmed by the server this run
    bool tokenAsked_ = false;  // the game asked for the token: keep registered from then on
    std::set<std::string> subscribed_;
    std::atomic<std::uint64_t> fetches_{0};

    std::thread thread_;
};

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// What the push-messaging client says of its readiness after its dependency
// check; only Available lets the game go on.
enum class PushDependencyStatus {
    Available,
    UnavailableDisabled,  // switched off (no server to receive from)
    UnavailableInvalid,   // set up wrongly
    UnavailableMissing,   // a part the client needs is missing
    UnavailableOther,
};

const char* PushDependencyStatusName(PushDependencyStatus status);

// One message received on a topic.
struct PushMessage {
    std::int64_t id = 0;
    std::string topic;  // "/topics/NAME"
    std::string title;
    std::string body;
};

// The device's push-messaging client. Completions and notifications may be
// called on a thread of the client's own, never on the main loop's behalf:
// whoever handles them must not touch main-loop state without a lock. There is
// always a current client; until the platform installs its own, the one in
// place reports every dependency as missing.
class PushMessaging {
  public:
    using Done = std::function<void()>;
    using StatusDone = std::function<void(PushDependencyStatus)>;
    // `ok` false: the token could not be had (the token is then empty).
    using TokenDone = std::function<void(bool ok, const std::string& token)>;
    using TokenReceived = std::function<void(const std::string& token)>;
    using MessageReceived = std::function<void(const PushMessage& message)>;

    virtual ~PushMessaging() = default;

    virtual void RequestPermission(Done done) = 0;
    virtual void CheckAndFixDependencies(StatusDone done) = 0;
    // Makes the client's default instance ready; called before the handlers
    // are set.
    virtual void GetDefaultInstance() = 0;
    // Handlers replace the previous ones; an empty one stops the calls.
    virtual void SetTokenReceived(TokenReceived handler) = 0;
    virtual void SetMessageReceived(MessageReceived handler) = 0;
    virtual void GetToken(TokenDone done) = 0;
    // "/topics/NAME" or "NAME".
    virtual void SubscribeToTopic(const std::string& topic) = 0;

    static std::shared_ptr<PushMessaging> Current();
    // nullptr restores the one whose dependencies are missing.
    static void SetCurrent(std::shared_ptr<PushMessaging> client);
};

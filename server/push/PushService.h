#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <spdlog/logger.h>

#include "server/tasks/Clock.h"
#include "server/tasks/TaskRequest.h"
#include "server/tasks/TaskResult.h"

namespace Korvane::Cryptsum::Server {

class Storage;
class PushStore;

/// Push messages: a device registers and gets a random token, follows topics,
/// and fetches the messages of its topics after the last one it has seen; the
/// admin command line sends a message to a topic.
///
/// A device sees only messages sent after it followed the topic: a device
/// registered after a message never gets that message, and one that comes
/// back with its token goes on after its cursor, so no message is handed to
/// a device twice once the device has acknowledged it (by sending its id as
/// "After" in the next fetch).
class PushService {
  public:
    static constexpr const char* kUnknownDevice = "Unknown Push Device";
    static constexpr const char* kInvalidTopic = "Invalid Topic";
    /// Most messages in one fetch; "More" tells the device to fetch again.
    static constexpr int kFetchMax = 100;
    static constexpr std::size_t kTitleMax = 200;
    static constexpr std::size_t kBodyMax = 4000;

    PushService(Storage& storage, const Clock& clock, std::shared_ptr<spdlog::logger> logger);

    /// A topic as the API and the admin take it: "/topics/NAME" or "NAME",
    /// NAME of 1 to 64 letters, digits, '-', '_', '.' or '~'. The bare NAME,
    /// or nothing when it is not a topic.
    static std::optional<std::string> TopicName(const std::string& text);

    TaskResult RegisterPushDevice(const SessionContext& session, const TaskRequest& request);
    TaskResult SubscribePushTopic(const TaskRequest& request);
    TaskResult FetchPushMessages(const TaskRequest& request);

    struct Sent {
        std::int64_t id = 0;       // the message's id, 0 when not sent
        std::int64_t devices = 0;  // devices following the topic at the time
        std::string error;         // why not, when not sent
    };
    /// Stores a message to `topic`; every device that follows it gets it at
    /// its next fetch.
    Sent Send(const std::string& topic, const std::string& title, const std::string& body);

  private:
    PushStore& store_;
    const Clock& clock_;
    std::shared_ptr<spdlog::logger> logger_;
};

}  // namespace Korvane::Cryptsum::Server

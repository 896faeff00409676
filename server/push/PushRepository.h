#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace Korvane::Cryptsum::Server {

/// A device registered for push messages.
struct PushDeviceRow {
    std::int64_t id = 0;
    std::int64_t cursor = 0;  // the last message id the device has seen
    std::int64_t timeSeen = 0;
};

/// A message sent to a topic.
struct PushMessageRow {
    std::int64_t id = 0;
    std::string topic;
    std::string title;
    std::string body;
    std::int64_t devices = 0;
    std::int64_t timeCreated = 0;
};

/// SQL for push devices, their topics and the messages sent to topics.
class PushRepository {
  public:
    explicit PushRepository(sqlite3* db) : db_(db) {}

    std::int64_t InsertDevice(const std::vector<unsigned char>& tokenHash, std::int64_t appId,
                              std::int64_t cursor, std::int64_t now);
    std::optional<PushDeviceRow> FindDevice(const std::vector<unsigned char>& tokenHash);
    /// Moves the cursor forward to `cursor` (never back) and notes the time.
    void Touch(std::int64_t deviceId, std::int64_t cursor, std::int64_t now);

    /// Follows `topic` from the messages after `fromMessage` on; a topic
    /// already followed keeps its first start.
    void Subscribe(std::int64_t deviceId, const std::string& topic, std::int64_t fromMessage,
                   std::int64_t now);
    std::int64_t CountSubscribers(const std::string& topic);

    /// The newest message id, 0 when none was ever sent.
    std::int64_t LastMessageId();
    std::int64_t InsertMessage(const PushMessageRow& message);
    /// The messages after `after` of the device's topics (each only from its
    /// subscription on), oldest first, at most `limit`.
    std::vector<PushMessageRow> MessagesFor(std::int64_t deviceId, std::int64_t after, int limit);

  private:
    sqlite3* db_;
};

}  // namespace Korvane::Cryptsum::Server

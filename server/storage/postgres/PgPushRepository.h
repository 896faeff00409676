#pragma once

// Push devices, topics and messages on PostgreSQL, where devices register and
// fetch on any instance while an operator sends from another.
//
// Isolation: read committed. A device's cursor only moves forward (GREATEST in
// one UPDATE, checked again on the row's latest version), so two instances
// serving the same device never set it back. Messages are numbered by an
// identity column, and a fetch hands out the messages after the device's
// cursor: were two messages committed out of their numbers' order, a device
// could see the later one, move its cursor past the earlier one and never get
// it. LockForSend, which every send takes for its transaction, makes sends
// take turns, so a message is committed before the next one is numbered.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/push/PushRepository.h"
#include "server/storage/postgres/PgDatabase.h"

namespace Korvane::Cryptsum::Server {

/// SQL for push devices, their topics and the messages sent to topics on
/// PostgreSQL, with the operations of PushRepository.
class PgPushRepository {
  public:
    explicit PgPushRepository(PgTransaction& tx) : tx_(tx) {}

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
    /// Waits until no other transaction is sending; held until this one ends.
    void LockForSend();
    std::int64_t InsertMessage(const PushMessageRow& message);
    /// The messages after `after` of the device's topics (each only from its
    /// subscription on), oldest first, at most `limit`.
    std::vector<PushMessageRow> MessagesFor(std::int64_t deviceId, std::int64_t after, int limit);

  private:
    PgTransaction& tx_;
};

}  // namespace Korvane::Cryptsum::Server

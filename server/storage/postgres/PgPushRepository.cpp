// Push on PostgreSQL: read committed, cursors that only move forward, and
// sends that take turns. The reasons are at the top of PgPushRepository.h.
#include "server/storage/postgres/PgPushRepository.h"

namespace Korvane::Cryptsum::Server {

namespace {

// The key of the advisory lock sends run under; any fixed number that the
// other locks of the schema do not use.
constexpr std::int64_t kSendLock = 0x43727970'74730003;

}  // namespace

// $4 is bound once and used twice, so a new device starts with time_seen equal to time_created. A
// constraint that refuses the row surfaces as an error from Exec, not as a return value.
std::int64_t PgPushRepository::InsertDevice(const std::vector<unsigned char>& tokenHash,
                                            std::int64_t appId, std::int64_t cursor,
                                            std::int64_t now) {
    return tx_
        .Exec(
            "INSERT INTO push_devices (app_id, token_hash, cursor, time_created, time_seen)"
            " VALUES ($1, $2, $3, $4, $4) RETURNING id",
            {appId, tokenHash, cursor, now})
        .Int(0, 0);
}

// Only the first row is read, which relies on a token hash belonging to at most one device.
std::optional<PushDeviceRow> PgPushRepository::FindDevice(
    const std::vector<unsigned char>& tokenHash) {
    const PgResult rows = tx_.Exec(
        "SELECT id, cursor, time_seen FROM push_devices WHERE token_hash = $1", {tokenHash});
    if (rows.Rows() == 0) return std::nullopt;
    return PushDeviceRow{rows.Int(0, 0), rows.Int(0, 1), rows.Int(0, 2)};
}

// The two columns advance independently: with a stored cursor of 40, a call with 35 leaves 40 but
// can still move time_seen on. An unknown id updates no row and is not reported.
void PgPushRepository::Touch(std::int64_t deviceId, std::int64_t cursor, std::int64_t now) {
    tx_.Exec(
        "UPDATE push_devices SET cursor = GREATEST(cursor, $2),"
        " time_seen = GREATEST(time_seen, $3) WHERE id = $1",
        {deviceId, cursor, now});
}

// Subscribing from 50 and later from 90 keeps 50, so messages 51 to 90 stay due to the device.
void PgPushRepository::Subscribe(std::int64_t deviceId, const std::string& topic,
                                 std::int64_t fromMessage, std::int64_t now) {
    tx_.Exec(
        "INSERT INTO push_subscriptions (device_id, topic, from_message, time_created)"
        " VALUES ($1, $2, $3, $4) ON CONFLICT DO NOTHING",
        {deviceId, topic, fromMessage, now});
}

std::int64_t PgPushRepository::CountSubscribers(const std::string& topic) {
    return tx_.Exec("SELECT COUNT(*) FROM push_subscriptions WHERE topic = $1", {topic}).Int(0, 0);
}

// MAX over an empty table is NULL, which COALESCE turns into 0.
std::int64_t PgPushRepository::LastMessageId() {
    return tx_.Exec("SELECT COALESCE(MAX(id), 0) FROM push_messages").Int(0, 0);
}

// PostgreSQL frees this lock itself at commit or rollback, so there is no unlock call. Take it
// before InsertMessage in the same transaction, because the insert is what draws the message's
// number.
void PgPushRepository::LockForSend() {
    tx_.Exec("SELECT pg_advisory_xact_lock($1::bigint)", {kSendLock});
}

// The id in `message` is ignored and the new one returned. The devices figure is stored as given,
// not counted here.
std::int64_t PgPushRepository::InsertMessage(const PushMessageRow& message) {
    return tx_
        .Exec(
            "INSERT INTO push_messages (topic, title, body, devices, time_created)"
            " VALUES ($1, $2, $3, $4, $5) RETURNING id",
            {message.topic, message.title, message.body, message.devices, message.timeCreated})
        .Int(0, 0);
}

std::vector<PushMessageRow> PgPushRepository::MessagesFor(std::int64_t deviceId, std::int64_t after,
                                                          int limit) {
    // The later of the two starting points wins for each topic: with from_message 50, an `after`
    // of 30 gives messages from 51 on, and an `after` of 70 gives those from 71 on. Ordering by id
    // before the limit means a cut-off page leaves out only newer messages, so the last id
    // returned can serve as the next `after`. The stored cursor is not moved here; Touch does
    // that.
    const PgResult rows = tx_.Exec(
        "SELECT m.id, m.topic, m.title, m.body, m.devices, m.time_created"
        " FROM push_subscriptions s JOIN push_messages m"
        " ON m.topic = s.topic AND m.id > GREATEST(s.from_message, $2)"
        " WHERE s.device_id = $1 ORDER BY m.id LIMIT $3",
        {deviceId, after, static_cast<std::int64_t>(limit)});
    std::vector<PushMessageRow> messages;
    messages.reserve(rows.Rows());
    for (std::size_t r = 0; r < rows.Rows(); ++r)
        messages.push_back(PushMessageRow{rows.Int(r, 0), rows.Text(r, 1), rows.Text(r, 2),
                                          rows.Text(r, 3), rows.Int(r, 4), rows.Int(r, 5)});
    return messages;
}

}  // namespace Korvane::Cryptsum::Server

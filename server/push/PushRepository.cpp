/*
 * Keeps push state in three tables, for devices, subscriptions and messages, with one statement
 * per call on a connection the class neither opens nor closes. A device row holds how far its
 * messages are acknowledged, and a subscription row holds the message id it starts after.
 * MessagesFor joins subscriptions with messages by topic, so a message is stored once however many
 * devices follow it.
 */
#include "server/push/PushRepository.h"

#include <sqlite3.h>

#include "server/storage/Statement.h"

namespace Korvane::Cryptsum::Server {

std::int64_t PushRepository::InsertDevice(const std::vector<unsigned char>& tokenHash,
                                          std::int64_t appId, std::int64_t cursor,
                                          std::int64_t now) {
    Statement st(db_,
                 "INSERT INTO push_devices (app_id, token_hash, cursor, time_created, time_seen)"
                 " VALUES (?1, ?2, ?3, ?4, ?4)");
    // ?4 fills both time columns, so a new device counts as seen when it is created.
    st.Bind(1, appId).Bind(2, tokenHash).Bind(3, cursor).Bind(4, now);
    st.Run();
    // SQLite keeps this id per connection, so it must be read before another insert on db_.
    return sqlite3_last_insert_rowid(db_);
}

std::optional<PushDeviceRow> PushRepository::FindDevice(
    const std::vector<unsigned char>& tokenHash) {
    Statement st(db_, "SELECT id, cursor, time_seen FROM push_devices WHERE token_hash = ?1");
    st.Bind(1, tokenHash);
    if (!st.Step()) return std::nullopt;
    return PushDeviceRow{st.Int(0), st.Int(1), st.Int(2)};
}

void PushRepository::Touch(std::int64_t deviceId, std::int64_t cursor, std::int64_t now) {
    // MAX with two arguments compares values within the row: a stored cursor of 40 stays 40 when
    // 35 comes in late, while time_seen is still set.
    Statement st(db_,
                 "UPDATE push_devices SET cursor = MAX(cursor, ?2), time_seen = ?3 WHERE id = ?1");
    st.Bind(1, deviceId).Bind(2, cursor).Bind(3, now);
    st.Run();
}

void PushRepository::Subscribe(std::int64_t deviceId, const std::string& topic,
                               std::int64_t fromMessage, std::int64_t now) {
    Statement st(db_,
                 "INSERT OR IGNORE INTO push_subscriptions (device_id, topic, from_message,"
                 " time_created) VALUES (?1, ?2, ?3, ?4)");
    st.Bind(1, deviceId).Bind(2, topic).Bind(3, fromMessage).Bind(4, now);
    st.Run();
}

std::int64_t PushRepository::CountSubscribers(const std::string& topic) {
    Statement st(db_, "SELECT COUNT(*) FROM push_subscriptions WHERE topic = ?1");
    st.Bind(1, topic);
    return st.Step() ? st.Int(0) : 0;
}

std::int64_t PushRepository::LastMessageId() {
    // MAX over an empty table gives one row holding NULL, which COALESCE turns into 0.
    Statement st(db_, "SELECT COALESCE(MAX(id), 0) FROM push_messages");
    return st.Step() ? st.Int(0) : 0;
}

std::int64_t PushRepository::InsertMessage(const PushMessageRow& message) {
    Statement st(db_,
                 "INSERT INTO push_messages (topic, title, body, devices, time_created)"
                 " VALUES (?1, ?2, ?3, ?4, ?5)");
    st.Bind(1, message.topic)
        .Bind(2, message.title)
        .Bind(3, message.body)
        .Bind(4, message.devices)
        .Bind(5, message.timeCreated);
    st.Run();
    return sqlite3_last_insert_rowid(db_);
}

std::vector<PushMessageRow> PushRepository::MessagesFor(std::int64_t deviceId, std::int64_t after,
                                                        int limit) {
    // The later of the two starts wins: with from_message 10, an after of 7 begins past id 10 and
    // an after of 15 begins past id 15.
    Statement st(db_,
                 "SELECT m.id, m.topic, m.title, m.body, m.devices, m.time_created"
                 " FROM push_subscriptions s JOIN push_messages m"
                 " ON m.topic = s.topic AND m.id > MAX(s.from_message, ?2)"
                 " WHERE s.device_id = ?1 ORDER BY m.id LIMIT ?3");
    st.Bind(1, deviceId).Bind(2, after).Bind(3, static_cast<std::int64_t>(limit));
    std::vector<PushMessageRow> rows;
    while (st.Step())
        rows.push_back(
            PushMessageRow{st.Int(0), st.Text(1), st.Text(2), st.Text(3), st.Int(4), st.Int(5)});
    return rows;
}

}  // namespace Korvane::Cryptsum::Server

-- Push messages. A device registers once and keeps its random token (only its
-- hash is stored, as for sessions); it follows topics; a message sent to a
-- topic reaches the devices that followed the topic before it was sent. Each
-- device's cursor is the id of the last message it said it has seen, so a
-- fetch never hands the same message out again once it was acknowledged.
CREATE TABLE push_devices (
    id           INTEGER PRIMARY KEY,
    app_id       INTEGER NOT NULL REFERENCES app_accounts(id),
    token_hash   BLOB    NOT NULL UNIQUE,
    cursor       INTEGER NOT NULL DEFAULT 0,
    time_created INTEGER NOT NULL,
    time_seen    INTEGER NOT NULL
);
-- from_message: the newest message id when the device subscribed; only later
-- messages of the topic reach it.
CREATE TABLE push_subscriptions (
    device_id    INTEGER NOT NULL REFERENCES push_devices(id) ON DELETE CASCADE,
    topic        TEXT    NOT NULL,
    from_message INTEGER NOT NULL,
    time_created INTEGER NOT NULL,
    PRIMARY KEY (device_id, topic)
) WITHOUT ROWID;
CREATE INDEX push_subscriptions_by_topic ON push_subscriptions(topic);
-- devices: how many devices followed the topic when the message was sent.
CREATE TABLE push_messages (
    id           INTEGER PRIMARY KEY,
    topic        TEXT    NOT NULL,
    title        TEXT    NOT NULL,
    body         TEXT    NOT NULL,
    devices      INTEGER NOT NULL,
    time_created INTEGER NOT NULL
);
CREATE INDEX push_messages_by_topic ON push_messages(topic, id);

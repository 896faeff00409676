#!/usr/bin/env python3
"""Seeds push devices into a migrated cryptsum-server database for the push bench.

Usage: push_seed.py DB DEVICES MESSAGES
Every device "bench-device-N" (N from 1) follows the topic "all" from before the
first message; MESSAGES messages are sent to "all"; each device's cursor is set
to MESSAGES - 10 (or 0), so a fetch with After=MESSAGES finds nothing new and a
fetch with After=MESSAGES-10 gets the last ten, without writing either way.
Token hashes are BLAKE2b-256 without a key, as the server stores them.
"""
import hashlib
import sqlite3
import sys
import time

db_path, devices, messages = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
now = int(time.time())
cursor = max(0, messages - 10)
db = sqlite3.connect(db_path)
with db:
    app = db.execute("SELECT id FROM app_accounts ORDER BY id LIMIT 1").fetchone()[0]
    db.execute("DELETE FROM push_subscriptions")
    db.execute("DELETE FROM push_devices")
    db.execute("DELETE FROM push_messages")
    for n in range(1, devices + 1):
        token = f"bench-device-{n}".encode()
        digest = hashlib.blake2b(token, digest_size=32).digest()
        db.execute(
            "INSERT INTO push_devices (id, app_id, token_hash, cursor, time_created, time_seen)"
            " VALUES (?, ?, ?, ?, ?, ?)", (n, app, digest, cursor, now, now))
        db.execute(
            "INSERT INTO push_subscriptions (device_id, topic, from_message, time_created)"
            " VALUES (?, 'all', 0, ?)", (n, now))
    for i in range(1, messages + 1):
        db.execute(
            "INSERT INTO push_messages (id, topic, title, body, devices, time_created)"
            " VALUES (?, 'all', 'Bench', ?, ?, ?)", (i, f"bench message {i}", devices, now))
db.close()
print(f"seeded {devices} devices and {messages} messages into {db_path}", file=sys.stderr)

-- Application accounts: the credentials a game build opens its sessions with.
CREATE TABLE app_accounts (
    id            INTEGER PRIMARY KEY,
    name          TEXT    NOT NULL UNIQUE,
    password_hash TEXT    NOT NULL,
    time_created  INTEGER NOT NULL
);

-- Anonymous players. The passcode is kept only as a keyed hash.
CREATE TABLE app_users (
    id            INTEGER PRIMARY KEY,
    app_id        INTEGER NOT NULL REFERENCES app_accounts(id),
    username      TEXT    NOT NULL COLLATE NOCASE UNIQUE,
    passcode_salt BLOB    NOT NULL,
    passcode_hash BLOB    NOT NULL,
    country       TEXT    NOT NULL DEFAULT '',
    time_created  INTEGER NOT NULL
);

-- Sessions, found by the hash of their cookie token.
-- AUTOINCREMENT: a session id is never handed out twice.
CREATE TABLE sessions (
    id           INTEGER PRIMARY KEY AUTOINCREMENT,
    token_hash   BLOB    NOT NULL UNIQUE,
    app_id       INTEGER NOT NULL REFERENCES app_accounts(id),
    app_user_id  INTEGER REFERENCES app_users(id),
    version      TEXT    NOT NULL DEFAULT '',
    device       TEXT    NOT NULL DEFAULT '',
    interface    TEXT    NOT NULL DEFAULT '',
    intent       TEXT    NOT NULL DEFAULT '',
    time_created INTEGER NOT NULL,
    time_seen    INTEGER NOT NULL
);
CREATE INDEX sessions_by_time_seen ON sessions(time_seen);

CREATE TABLE boards (
    id   INTEGER PRIMARY KEY,
    name TEXT    NOT NULL UNIQUE
);

-- One best value per player and board.
CREATE TABLE records (
    id           INTEGER PRIMARY KEY,
    board_id     INTEGER NOT NULL REFERENCES boards(id),
    app_user_id  INTEGER NOT NULL REFERENCES app_users(id),
    app_id       INTEGER NOT NULL,
    value        INTEGER NOT NULL,
    data         TEXT    NOT NULL DEFAULT '{}',
    time_created INTEGER NOT NULL,
    time_updated INTEGER NOT NULL,
    UNIQUE (board_id, app_user_id)
);
-- Board order: higher value first, then the earlier update, then the older row.
-- Ranks are counted on this index.
CREATE INDEX records_by_rank ON records(board_id, value DESC, time_updated ASC, id ASC);
CREATE INDEX records_by_user ON records(app_user_id);

CREATE TABLE events (
    id           INTEGER PRIMARY KEY,
    name         TEXT    NOT NULL,
    description  TEXT    NOT NULL DEFAULT '',
    code         TEXT    NOT NULL DEFAULT '',
    params       TEXT    NOT NULL DEFAULT '[]',
    time_start   INTEGER NOT NULL,
    time_end     INTEGER NOT NULL DEFAULT 0,
    time_created INTEGER NOT NULL,
    time_updated INTEGER NOT NULL
);

CREATE TABLE event_members (
    event_id    INTEGER NOT NULL REFERENCES events(id),
    app_user_id INTEGER NOT NULL REFERENCES app_users(id),
    time_joined INTEGER NOT NULL,
    PRIMARY KEY (event_id, app_user_id)
) WITHOUT ROWID;

-- Analytics entries sent by the game.
CREATE TABLE app_logs (
    id           INTEGER PRIMARY KEY,
    app_id       INTEGER NOT NULL,
    app_user_id  INTEGER,
    session_id   INTEGER NOT NULL,
    name         TEXT    NOT NULL,
    value        TEXT    NOT NULL DEFAULT '',
    data         TEXT    NOT NULL DEFAULT '{}',
    time_created INTEGER NOT NULL
);
CREATE INDEX app_logs_by_name ON app_logs(name, time_created);

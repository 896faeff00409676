#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Korvane::Cryptsum::Server {

/// Every setting of the game server, with its default. The command line fills
/// it from a settings file, environment variables and flags (flags win).
struct ServerSettings {
    std::string address = "127.0.0.1";  // listen address; loopback unless told otherwise
    int port = 8710;                    // 0: pick a free port
    std::string databasePath = "cryptsum-server.db";  // a SQLite path or a postgresql:// URL
    bool createDatabase = false;  // a missing database file is an error unless set
    std::int64_t walCheckpointBytes = 16 * 1024 * 1024;  // the WAL is emptied past this size
    std::int64_t sessionExpirySeconds = 3600;            // idle time after which a session ends
    int recordLimitDefault = 100;                        // FetchRecords rows when no Limit is sent
    int recordLimitMax = 1000;                           // the most rows one FetchRecords returns
    int rateLimitPerMinute = 600;                        // requests per client address; 0: no limit
    int loginFailuresPerAddress = 10;    // failed logins from one address per window; 0: no limit
    int loginFailuresPerAccount = 20;    // failed logins on one app account per window; 0: no limit
    int loginWindowSeconds = 60;         // the window of both login limits
    int newUsersPerSessionPerHour = 10;  // CreateAppUser calls one session may make in an hour
    std::size_t maxBodyBytes = 64 * 1024;    // larger request bodies are refused
    int threads = 8;                         // worker threads (and database connections)
    std::size_t queueLimit = 256;            // requests waiting for a worker; more are answered 503
    int networkThreads = 2;                  // threads that read and write the connections
    int headerTimeoutMs = 10000;             // a request's headers must arrive within this
    int bodyTimeoutMs = 30000;               // its body (and the reading of an answer) within this
    int idleTimeoutMs = 5000;                // a kept-alive connection with no request is closed
    std::size_t maxHeaderBytes = 16 * 1024;  // request line and headers together
    std::size_t maxHeaderCount = 100;        // header lines
    std::string eventsHost;                  // base address of the events page; empty: this server
    // Addresses of the reverse proxies in front of the server (comma-separated
    // IP addresses): from these alone the client address is taken from the
    // last X-Forwarded-For entry, for the rate limits and the logs. Empty:
    // the header is ignored.
    std::string trustedProxies;

    /// Empty when the settings can be used, else what is wrong.
    std::string Validate() const;
};

}  // namespace Korvane::Cryptsum::Server

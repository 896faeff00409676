/*
 * Checks a filled settings struct and turns the first broken rule into a sentence for the user, an
 * empty string meaning that the settings can be used. It only reads the fields and corrects none,
 * so a value out of range is reported rather than clamped.
 */
#include "server/ServerSettings.h"

#include <boost/asio/ip/address.hpp>

namespace Korvane::Cryptsum::Server {

std::string ServerSettings::Validate() const {
    if (port < 0 || port > 65535) return "port must be between 0 and 65535";
    if (databasePath.empty())
        return "a database is required (a SQLite path or a postgresql:// URL)";
    if (walCheckpointBytes < 64 * 1024) return "the WAL checkpoint size must be at least 64 KiB";
    if (sessionExpirySeconds < 1) return "session expiry must be at least one second";
    if (recordLimitMax < 1) return "the record limit maximum must be at least 1";
    // Tested after the maximum itself, so the range named here is known not to be an empty one.
    if (recordLimitDefault < 1 || recordLimitDefault > recordLimitMax)
        return "the default record limit must be between 1 and the maximum";
    if (rateLimitPerMinute < 0) return "the rate limit cannot be negative";
    if (loginFailuresPerAddress < 0 || loginFailuresPerAccount < 0)
        return "the login failure limits cannot be negative";
    if (loginWindowSeconds < 1) return "the login window must be at least one second";
    if (newUsersPerSessionPerHour < 1) return "new users per session must be at least 1";
    if (maxBodyBytes < 1024) return "the body size limit must be at least 1024 bytes";
    if (threads < 1 || threads > 256) return "threads must be between 1 and 256";
    if (queueLimit < 1) return "the queue limit must be at least 1";
    if (networkThreads < 1 || networkThreads > 64)
        return "network threads must be between 1 and 64";
    if (headerTimeoutMs < 1 || bodyTimeoutMs < 1 || idleTimeoutMs < 1)
        return "the connection deadlines must be positive";
    if (maxHeaderBytes < 1024) return "the header size limit must be at least 1024 bytes";
    if (maxHeaderCount < 8) return "the header line limit must be at least 8";
    for (std::size_t start = 0; start <= trustedProxies.size() && !trustedProxies.empty();) {
        std::size_t end = trustedProxies.find(',', start);
        if (end == std::string::npos) end = trustedProxies.size();
        const std::string entry = trustedProxies.substr(start, end - start);
        boost::system::error_code ec;
        boost::asio::ip::make_address(entry, ec);
        if (ec) return "a trusted proxy must be an IP address, not \"" + entry + "\"";
        start = end + 1;
    }
    return {};
}

}  // namespace Korvane::Cryptsum::Server

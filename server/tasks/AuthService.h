#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include <spdlog/logger.h>

#include "server/ServerSettings.h"
#include "server/security/Secrets.h"
#include "server/tasks/Clock.h"
#include "server/tasks/LoginThrottle.h"
#include "server/tasks/TaskRequest.h"
#include "server/tasks/TaskResult.h"

namespace Korvane::Cryptsum::Server {

class Storage;
class AuthStore;
struct KnownRecord;
struct SessionRules;

/// App accounts, sessions and app users: Authorize, CreateAppUser,
/// ChangeUsername and GenerateNames, and the session check every other task
/// goes through.
class AuthService {
  public:
    AuthService(Storage& storage, const ServerSettings& settings, const Clock& clock,
                std::shared_ptr<spdlog::logger> logger);

    TaskResult Authorize(const TaskRequest& request);
    /// The live session of the request's cookie, touched; nullopt when there
    /// is none or it has been idle longer than the expiry.
    /// Given a board and `known`, the player's record there is read with the
    /// session where the storage can (AuthStore::FindSessionWithRecord).
    std::optional<SessionContext> ResolveSession(const std::string& token,
                                                 const std::string& board = {},
                                                 KnownRecord* known = nullptr);
    /// When a session lapses and when its last-seen time is moved, for a
    /// store that checks a session itself (RecordStore::KeepHigherInSession).
    SessionRules Rules() const;
    /// Whether a cookie's token can name a session at all (else the request
    /// is not authorized, without a lookup).
    static bool PlausibleToken(const std::string& token);
    TaskResult CreateAppUser(const SessionContext& session);
    TaskResult ChangeUsername(const SessionContext& session, const TaskRequest& request);
    TaskResult GenerateNames(const TaskRequest& request);

    /// Creates an app account; empty on success, else the reason.
    std::string AddAccount(const std::string& name, const std::string& password,
                           Secrets::PasswordCost cost = Secrets::PasswordCost::Interactive);
    /// Makes sure the account exists with this password: creates it when
    /// absent and replaces the stored hash when the password differs or was
    /// made at another cost. For the embedded server, whose owner is the only
    /// user of its database.
    std::string ProvisionAccount(const std::string& name, const std::string& password,
                                 Secrets::PasswordCost cost = Secrets::PasswordCost::Interactive);

    static constexpr std::size_t kPasscodeBytes = 16;  // 128 bits
    static constexpr std::size_t kSessionTokenBytes = 32;

  private:
    void FillMissingSkeletons();
    // True when the session may create another app user this hour (and
    // counts it); else fills `retryAfter`.
    bool AllowNewUser(std::int64_t sessionId, int& retryAfter);

    AuthStore& store_;
    const ServerSettings& settings_;
    const Clock& clock_;
    std::shared_ptr<spdlog::logger> logger_;
    LoginThrottle logins_;
    struct NewUsers {
        int count = 0;
        std::int64_t windowStart = 0;
    };
    std::mutex newUsersMutex_;
    std::unordered_map<std::int64_t, NewUsers> newUsers_;  // by session id
};

}  // namespace Korvane::Cryptsum::Server

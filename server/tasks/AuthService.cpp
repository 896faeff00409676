/*
 * Logs game clients in and turns the session token of each later request back into an account and
 * a player. Authorize checks the app account, then the player if one is named, and opens a session
 * under a fresh token. ResolveSession looks that token up by its hash and yields the
 * SessionContext that CreateAppUser and ChangeUsername work with. Expected refusals come back as a
 * TaskResult, or as a text from the two account methods, where an empty text means success. What
 * must last goes through store_; the login throttle and the hourly player counts are held by this
 * object.
 */
#include "server/tasks/AuthService.h"

#include <algorithm>

#include "server/security/Secrets.h"
#include "server/storage/Storage.h"
#include "server/tasks/Clock.h"
#include "server/tasks/ErrorTexts.h"
#include "server/tasks/NameGenerator.h"
#include "server/tasks/UsernameRules.h"

namespace Korvane::Cryptsum::Server {

namespace {

// Longer client fields are cut to this many bytes, whereas credentials over the next limit are
// refused.
constexpr std::size_t kClientFieldMax = 128;
constexpr std::size_t kCredentialMax = 256;
constexpr int kNameAttempts = 50;

std::string Clip(std::string text) {
    if (text.size() > kClientFieldMax) text.resize(kClientFieldMax);
    return text;
}

// A session is touched at most this often, so that busy clients do not write
// on every request; expiry is therefore exact to within this step.
std::int64_t TouchStep(std::int64_t expiry) {
    // An expiry of 300 s gives a step of 30 s, and 3600 s gives 360, capped to 60. The lower bound
    // matters below 10 s, where the division yields 0.
    return std::clamp<std::int64_t>(expiry / 10, 1, 60);
}

}  // namespace

AuthService::AuthService(Storage& storage, const ServerSettings& settings, const Clock& clock,
                         std::shared_ptr<spdlog::logger> logger)
    : store_(storage.Auth()),
      settings_(settings),
      clock_(clock),
      logger_(std::move(logger)),
      logins_(clock, settings.loginFailuresPerAddress, settings.loginFailuresPerAccount,
              settings.loginWindowSeconds) {
    // Runs in the body because it needs store_ and logger_ already set.
    FillMissingSkeletons();
}

void AuthService::FillMissingSkeletons() {
    // Names stored before look-alikes were checked have no skeletons yet; they
    // get them in one transaction before the first request is served.
    try {
        const std::size_t left = store_.FillMissingSkeletons();
        if (left > 0)
            logger_->warn(
                "usernames: {} names look like an older player's and keep no skeleton of "
                "their own",
                left);
    } catch (const std::exception& e) {
        // The failure is only logged, so the constructor still completes and the server can start.
        // The names concerned stay without skeletons until a later start fills them.
        logger_->error("usernames: the look-alike skeletons could not be filled in: {}", e.what());
    }
}

TaskResult AuthService::Authorize(const TaskRequest& request) {
    const std::string accountName = request.Param("Username");
    const std::string password = request.Param("Password");
    const std::string appUsername = request.Param("AppUsername");
    const std::string appPasscode = request.Param("AppPasscode");
    // Checked before the account lookup and the password hash, so oversized input costs neither.
    // An empty password passes here and is left to the verification.
    if (accountName.empty() || accountName.size() > kCredentialMax ||
        password.size() > kCredentialMax || appUsername.size() > kCredentialMax ||
        appPasscode.size() > kCredentialMax) {
        return TaskResult::Fail(ErrorTexts::kInvalidAppCredentials);
    }

    const std::optional<AccountRow> account = store_.FindAccount(accountName);
    // The key is the name as stored, not as typed, so every spelling the lookup accepts counts
    // against one account. An unknown name gives an empty key.
    const std::string throttleKey = account ? account->name : std::string();
    // Asked before the hash, so a throttled login does not pay for it. This return skips End,
    // which is called just for attempts that Begin let through.
    if (const int wait = logins_.Begin(request.remoteAddress, throttleKey); wait > 0) {
        logger_->warn("Authorize throttled for {} s: too many failed logins from {}", wait,
                      request.remoteAddress);
        TaskResult refused = TaskResult::Fail(ErrorTexts::kTooManyRequests);
        refused.httpStatus = 429;
        refused.retryAfterSeconds = wait;
        return refused;
    }
    // The slow password check runs without holding a connection. An unknown
    // account costs the same hash as a known one, so that the time of the
    // answer does not tell which account names exist.
    bool passwordOk = false;
    if (account) {
        passwordOk = Secrets::VerifyPassword(account->passwordHash, password);
    } else {
        Secrets::VerifyPassword(Secrets::DecoyHash(), password);
    }
    // Reported before the refusal below, so that failures reach the throttle as well as successes,
    // under the same address and key as in Begin.
    logins_.End(request.remoteAddress, throttleKey, !passwordOk);
    if (!passwordOk) {
        logger_->warn("Authorize refused: bad app account credentials from {}",
                      request.remoteAddress);
        // An unknown account and a wrong password get the same text. Past this point account holds
        // a value, since passwordOk stays false without one; OpenSession below relies on that.
        return TaskResult::Fail(ErrorTexts::kInvalidAppCredentials);
    }

    const std::int64_t now = clock_.NowSeconds();
    std::int64_t appUserId = 0;
    std::string userError;
    std::string username;
    // A player name shorter than 2 characters is what the game sends when it
    // has no user yet: such a session gets one through CreateAppUser.
    if (appUsername.size() >= 2) {
        // A failure in this block does not return: it sets userError and leaves appUserId at 0,
        // and the session is opened all the same. A one-byte name such as "a" skips the block, so
        // the answer is a success with AppUserId 0.
        std::optional<UserRow> user = store_.FindUserByName(appUsername);
        if (!user) {
            userError = ErrorTexts::kUnknownAppUser;
        } else if (!Secrets::Equal(user->passcodeHash,
                                   Secrets::KeyedHash(user->passcodeSalt, appPasscode))) {
            userError = ErrorTexts::kInvalidAppUserPasscode;
        } else {
            appUserId = user->id;
            username = user->username;
        }
    }

    // A renewal replaces the session it came with.
    std::optional<std::vector<unsigned char>> replaced;
    // The store is handed hashes only, of the old token and of the new one. The new token itself
    // leaves through newSessionToken.
    if (!request.sessionToken.empty()) replaced = Secrets::Hash(request.sessionToken);
    const std::string token = Secrets::RandomToken(kSessionTokenBytes);
    SessionClient client{Clip(request.Param("version")), Clip(request.Param("device")),
                         Clip(request.Param("interface")), Clip(request.Param("r"))};
    // The last argument is the moment one expiry ago: at 100000 with an expiry of 3600 s it is
    // 96400.
    const std::int64_t sessionId =
        store_.OpenSession(replaced ? &*replaced : nullptr, Secrets::Hash(token), account->id,
                           appUserId, client, now, now - settings_.sessionExpirySeconds);

    // Starts as an object, so that without a player Data is sent as {} and not as null.
    nlohmann::ordered_json data = nlohmann::ordered_json::object();
    if (appUserId > 0) data["Username"] = username;
    nlohmann::ordered_json payload = {
        {"SessionId", sessionId}, {"AppUserId", appUserId}, {"Data", data}};

    TaskResult result = userError.empty() ? TaskResult::Ok(payload) : TaskResult::Fail(userError);
    // Even when the stored app user is refused, the session is open for the
    // app account, so the game can create a new user with CreateAppUser.
    result.payload = payload;
    result.newSessionToken = token;
    if (userError.empty()) {
        logger_->info("Authorize: session {} for app user {}", sessionId, appUserId);
    } else {
        logger_->warn("Authorize: session {} opened without app user ({})", sessionId, userError);
    }
    return result;
}

std::optional<SessionContext> AuthService::ResolveSession(const std::string& token,
                                                          const std::string& board,
                                                          KnownRecord* known) {
    // Spares the hash and the lookup for a token that cannot match.
    if (!PlausibleToken(token)) return std::nullopt;
    std::optional<SessionRow> row =
        known != nullptr ? store_.FindSessionWithRecord(Secrets::Hash(token), board, *known)
                         : store_.FindSession(Secrets::Hash(token));
    if (!row) return std::nullopt;
    const std::int64_t now = clock_.NowSeconds();
    const SessionRules rules = Rules();
    // An expired session is deleted when it is next presented, and the caller gets the same empty
    // answer as for an unknown token. The test must come before the touch, which would otherwise
    // revive the session.
    if (rules.Expired(*row, now)) {
        store_.DeleteSession(row->id);
        return std::nullopt;
    }
    if (rules.NeedsTouch(*row, now)) store_.TouchSession(row->id, now);
    return SessionContext{row->id, row->appId, row->appUserId};
}

SessionRules AuthService::Rules() const {
    return SessionRules{settings_.sessionExpirySeconds, TouchStep(settings_.sessionExpirySeconds)};
}

bool AuthService::PlausibleToken(const std::string& token) {
    return !token.empty() && token.size() <= kCredentialMax;
}

// Counts in a fixed window that opens with a session's first attempt. With a limit of 5 and a
// window opened at 1000, a sixth attempt at 1600 is refused with retryAfter 3000, and one at 4600
// opens a new window. A refusal does not raise the count, and retryAfter is written only then.
bool AuthService::AllowNewUser(std::int64_t sessionId, int& retryAfter) {
    constexpr std::int64_t kHour = 3600;
    const std::int64_t now = clock_.NowSeconds();
    std::lock_guard lock(newUsersMutex_);
    // Dropping an entry whose hour is over loses nothing, as the reset below would clear it
    // anyway. Entries still inside their hour must stay, or their sessions would get a new
    // allowance.
    if (newUsers_.size() > 10000) {
        std::erase_if(newUsers_,
                      [&](const auto& e) { return now - e.second.windowStart >= kHour; });
    }
    NewUsers& entry = newUsers_[sessionId];
    // With a limit of 0 the count never leaves 0, so each call restarts the window and is refused
    // with 3600.
    if (entry.count == 0 || now - entry.windowStart >= kHour) entry = {0, now};
    if (entry.count >= settings_.newUsersPerSessionPerHour) {
        retryAfter = static_cast<int>(std::max<std::int64_t>(1, entry.windowStart + kHour - now));
        return false;
    }
    ++entry.count;
    return true;
}

// The attempt is counted before anything is created, so one that fails in the store still uses up
// part of the hour's allowance.
TaskResult AuthService::CreateAppUser(const SessionContext& session) {
    if (int wait = 0; !AllowNewUser(session.sessionId, wait)) {
        logger_->warn("CreateAppUser refused: session {} made too many users", session.sessionId);
        TaskResult refused = TaskResult::Fail(ErrorTexts::kTooManyRequests);
        refused.httpStatus = 429;
        refused.retryAfterSeconds = wait;
        return refused;
    }
    // Only the salt and the keyed hash go into the row. The passcode is readable in this one
    // answer and cannot be fetched again later.
    const std::string passcode = Secrets::RandomHex(kPasscodeBytes);
    UserRow user;
    user.appId = session.appId;
    user.passcodeSalt = Secrets::RandomBytes(16);
    user.passcodeHash = Secrets::KeyedHash(user.passcodeSalt, passcode);
    // The username is not set here: CreateUser fills it into user, and it is read back below once
    // the id is known not to be 0.
    const std::int64_t id = store_.CreateUser(user, session.sessionId, clock_.NowSeconds(),
                                              NameGenerator::Generate, kNameAttempts);
    if (id == 0) return TaskResult::Fail(ErrorTexts::kServerError);
    const std::string& name = user.username;
    logger_->info("CreateAppUser: app user {} in session {}", id, session.sessionId);
    TaskResult result =
        TaskResult::Ok({{"AppUserId", id}, {"Username", name}, {"Passcode", passcode}});
    // Set because the payload carries the passcode in plain text.
    result.secret = true;
    return result;
}

TaskResult AuthService::ChangeUsername(const SessionContext& session, const TaskRequest& request) {
    if (session.appUserId == 0) return TaskResult::Fail(ErrorTexts::kNoAppUser);
    const std::string name = request.Param("Username");
    if (std::string problem = UsernameRules::Check(name); !problem.empty())
        return TaskResult::Fail(problem);

    // No check for a free name comes first, as another rename could slip in between; the answer of
    // the write itself decides.
    if (!store_.RenameUser(session.appUserId, name))
        return TaskResult::Fail("Username is already taken");
    logger_->info("ChangeUsername: app user {}", session.appUserId);
    return TaskResult::Ok({{"Username", name}});
}

TaskResult AuthService::GenerateNames(const TaskRequest& request) {
    int count = 5;
    try {
        // Text without a leading number, or a number too large for int, throws and is refused.
        // Other values are clamped: 0 becomes 1 and 500 becomes 20.
        if (request.Has("Count")) count = std::stoi(request.Param("Count"));
    } catch (const std::exception&) {
        return TaskResult::Fail(ErrorTexts::kInvalidValue);
    }
    count = std::clamp(count, 1, 20);
    nlohmann::ordered_json names = nlohmann::ordered_json::array();
    for (std::string& name : store_.FreeNames(count, NameGenerator::Generate, kNameAttempts))
        names.push_back(std::move(name));
    return TaskResult::Ok({{"Names", names}});
}

std::string AuthService::AddAccount(const std::string& name, const std::string& password,
                                    Secrets::PasswordCost cost) {
    if (name.empty() || name.size() > kCredentialMax) return "account name must be 1 to 256 bytes";
    if (password.size() < 8 || password.size() > kCredentialMax)
        return "password must be 8 to 256 bytes";
    const std::string hash = Secrets::HashPassword(password, cost);
    if (hash.empty()) return "password hashing failed (out of memory)";
    // An id of 0 means the name is taken, so the insert decides and no lookup is needed before it.
    if (store_.InsertAccount(name, hash, clock_.NowSeconds()) == 0)
        return "an account with this name exists";
    logger_->info("app account added");
    return {};
}

// Can be repeated at will: with the same password and cost it writes nothing. A changed cost alone
// is enough to have the password hashed and stored anew.
std::string AuthService::ProvisionAccount(const std::string& name, const std::string& password,
                                          Secrets::PasswordCost cost) {
    const std::optional<AccountRow> account = store_.FindAccount(name);
    if (!account) return AddAccount(name, password, cost);
    // The rehash test comes first, so the slow verification is skipped when the hash must be
    // replaced anyway. The length rule below applies only to a password about to be stored.
    if (!Secrets::NeedsRehash(account->passwordHash, cost) &&
        Secrets::VerifyPassword(account->passwordHash, password))
        return {};
    if (password.size() < 8 || password.size() > kCredentialMax)
        return "password must be 8 to 256 bytes";
    const std::string hash = Secrets::HashPassword(password, cost);
    if (hash.empty()) return "password hashing failed (out of memory)";
    store_.UpdateAccountPassword(account->id, hash);
    logger_->info("app account password replaced");
    return {};
}

}  // namespace Korvane::Cryptsum::Server

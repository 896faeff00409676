/*
 * Counts failed logins in two tables, one by address and one by account, under a single mutex.
 * Begin must come before the password check and End after it, with the same address and account,
 * because Begin reserves a slot in flight that only End gives back. An attempt refused by Begin
 * reserves nothing and must not be ended.
 */
#include "server/tasks/LoginThrottle.h"

namespace Korvane::Cryptsum::Server {

namespace {

constexpr std::size_t kPruneAbove = 10000;

}  // namespace

LoginThrottle::LoginThrottle(const Clock& clock, int perAddress, int perAccount, int windowSeconds)
    : clock_(clock), perAddress_(perAddress), perAccount_(perAccount), window_(windowSeconds) {}

int LoginThrottle::Wait(Entry& entry, int limit, std::int64_t now) const {
    // Forgets a window that has run out, so callers see a current count. With a window of 300
    // seconds opened at 1000, a full entry asked at 1100 must wait 200. A limit of 0 or less
    // switches the failure limit off.
    if (entry.failures > 0 && now - entry.windowStart >= window_) entry.failures = 0;
    if (limit <= 0 || entry.failures < limit) return 0;
    return static_cast<int>(std::max<std::int64_t>(1, entry.windowStart + window_ - now));
}

int LoginThrottle::Begin(const std::string& address, const std::string& account) {
    const std::int64_t now = clock_.NowSeconds();
    std::lock_guard lock(mutex_);
    // Pruning comes before the entries are looked up, as it may erase the very ones referred to
    // below.
    if (addresses_.size() > kPruneAbove) Prune(addresses_, now);
    if (accounts_.size() > kPruneAbove) Prune(accounts_, now);
    Entry& byAddress = addresses_[address];
    Entry* byAccount = account.empty() ? nullptr : &accounts_[account];
    int wait = Wait(byAddress, perAddress_, now);
    if (byAccount != nullptr) wait = std::max(wait, Wait(*byAccount, perAccount_, now));
    if (wait > 0) return wait;
    // Checks still running count as failures to come, so that concurrent
    // attempts cannot overshoot the limit.
    auto full = [](const Entry& e, int limit) {
        return limit > 0 && e.failures + e.inFlight >= limit;
    };
    if (byAddress.inFlight >= kInFlightPerAddress || full(byAddress, perAddress_) ||
        (byAccount != nullptr && full(*byAccount, perAccount_)))
        return 1;
    ++byAddress.inFlight;
    if (byAccount != nullptr) ++byAccount->inFlight;
    return 0;
}

void LoginThrottle::Finish(Table& table, const std::string& key, bool failed, std::int64_t now) {
    Entry& entry = table[key];
    if (entry.inFlight > 0) --entry.inFlight;
    if (!failed) return;
    // The window is fixed at its first failure; later failures do not extend it.
    if (entry.failures == 0 || now - entry.windowStart >= window_) {
        entry.failures = 0;
        entry.windowStart = now;
    }
    ++entry.failures;
}

void LoginThrottle::End(const std::string& address, const std::string& account, bool failed) {
    const std::int64_t now = clock_.NowSeconds();
    std::lock_guard lock(mutex_);
    // A success leaves the address's failures standing, so one working account cannot clear the
    // count for guesses at others.
    Finish(addresses_, address, failed, now);
    if (account.empty()) return;
    Finish(accounts_, account, failed, now);
    // A correct password ends the account's run of failures.
    if (!failed) accounts_[account].failures = 0;
}

void LoginThrottle::Prune(Table& table, std::int64_t now) {
    for (auto it = table.begin(); it != table.end();) {
        const Entry& e = it->second;
        // An entry with a check in flight must stay, or its count would be lost before End.
        const bool idle = e.inFlight == 0 && (e.failures == 0 || now - e.windowStart >= window_);
        it = idle ? table.erase(it) : std::next(it);
    }
}

}  // namespace Korvane::Cryptsum::Server

/*
 * Keeps the process-wide current push client in one slot behind currentMutex, filled at first with
 * a client that answers at once and receives nothing. Callers get a shared pointer, so a client
 * they hold stays alive after SetCurrent replaces it.
 */
#include "services/push/PushMessaging.h"

#include <mutex>

const char* PushDependencyStatusName(PushDependencyStatus status) {
    switch (status) {
        case PushDependencyStatus::Available:
            return "Available";
        case PushDependencyStatus::UnavailableDisabled:
            return "UnavailableDisabled";
        case PushDependencyStatus::UnavailableInvalid:
            return "UnavailableInvalid";
        case PushDependencyStatus::UnavailableMissing:
            return "UnavailableMissing";
        case PushDependencyStatus::UnavailableOther:
            // Left to the return after the switch, which also covers a value outside the
            // enumeration.
            break;
    }
    return "UnavailableOther";
}

namespace {

// The client of a platform with no push messaging: every completion comes at
// once, and the dependencies are missing.
class NoPushMessaging final : public PushMessaging {
  public:
    void RequestPermission(Done done) override {
        if (done) done();
    }
    void CheckAndFixDependencies(StatusDone done) override {
        if (done) done(PushDependencyStatus::UnavailableMissing);
    }
    void GetDefaultInstance() override {}
    void SetTokenReceived(TokenReceived) override {}
    void SetMessageReceived(MessageReceived) override {}
    void GetToken(TokenDone done) override {
        // Completes with a failure, so a caller waiting for the token still gets an answer.
        if (done) done(false, {});
    }
    void SubscribeToTopic(const std::string&) override {}
};

std::mutex currentMutex;
std::shared_ptr<PushMessaging>& CurrentSlot() {
    // Created on first use, so the slot is filled even if it is asked for during static
    // initialization.
    static std::shared_ptr<PushMessaging> current = std::make_shared<NoPushMessaging>();
    return current;
}

}  // namespace

std::shared_ptr<PushMessaging> PushMessaging::Current() {
    std::lock_guard lock(currentMutex);
    return CurrentSlot();
}

void PushMessaging::SetCurrent(std::shared_ptr<PushMessaging> client) {
    std::lock_guard lock(currentMutex);
    CurrentSlot() = client ? std::move(client) : std::make_shared<NoPushMessaging>();
}

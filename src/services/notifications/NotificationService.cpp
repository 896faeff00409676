/*
 * Holds the process's current notification service and a stand-by that refuses everything. Both
 * accessors use the same DeviceSlot type, so what SetCurrent stores is what Current returns, and
 * callers need no null check.
 */
#include "services/notifications/NotificationService.h"

#include "engine/DeviceSlot.h"

namespace {

// Advance, SecondsUntilNextDue and HandOver keep the base class's idle versions. Since Status is
// Unavailable, the cancel and resend in AndroidNotifications::SendNotification doesn't run.
class NoNotifications final : public NotificationService {
  public:
    bool HasPermission(const std::string&) override { return false; }
    void RequestPermission(const std::string&) override {}
    void CancelAllDisplayed() override {}
    void CancelAll() override {}
    void RegisterChannel(const NotificationChannel&) override {}
    int Send(const LocalNotification&) override { return 0; }
    NotificationStatus Status(int) override { return NotificationStatus::Unavailable; }
};

}  // namespace

const char* NotificationStatusName(NotificationStatus status) {
    switch (status) {
        case NotificationStatus::Unavailable:
            return "unavailable";
        case NotificationStatus::Unknown:
            return "unknown";
        case NotificationStatus::Scheduled:
            return "scheduled";
        case NotificationStatus::Delivered:
            return "delivered";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "unknown";
}

NotificationService& NotificationService::Current() {
    return engine::DeviceSlot<NotificationService, NoNotifications>::Current();
}

void NotificationService::SetCurrent(std::shared_ptr<NotificationService> service) {
    engine::DeviceSlot<NotificationService, NoNotifications>::SetCurrent(std::move(service));
}

#pragma once

#include <memory>
#include <string>
#include <vector>

#include "services/notifications/NotificationService.h"

typedef struct _GDBusConnection GDBusConnection;

// Local notifications on the desktop's notification service, reached over the
// session bus. A notification scheduled ahead waits on the game's side, counted
// down by Advance from the frame loop, and is shown when it falls due; one still
// waiting when the game quits is handed to the user's service manager as a
// transient timer that shows it at its time. With no session bus, or no
// notification service on it, every operation reports "unavailable".
class DesktopNotifications final : public NotificationService {
  public:
    static constexpr const char* kAppName = "Cryptsum";
    static constexpr const char* kIconName = "org.cryptsum.Cryptsum";

    // Connects to the session bus of DBUS_SESSION_BUS_ADDRESS (or the user's
    // default one). `timerProgram` is what starts transient timers at quit.
    explicit DesktopNotifications(std::string timerProgram = "systemd-run");
    ~DesktopNotifications() override;
    DesktopNotifications(const DesktopNotifications&) = delete;
    DesktopNotifications& operator=(const DesktopNotifications&) = delete;

    // A session bus was reached.
    bool connected() const { return connection_ != nullptr; }
    // Notifications waiting for their time.
    std::size_t pendingCount() const { return pending_.size(); }

    bool HasPermission(const std::string& permission) override;
    void RequestPermission(const std::string& permission) override;
    void CancelAllDisplayed() override;
    void CancelAll() override;
    void RegisterChannel(const NotificationChannel& channel) override;
    int Send(const LocalNotification& notification) override;
    NotificationStatus Status(int id) override;
    void Advance(double realSeconds) override;
    double SecondsUntilNextDue() const override;
    void HandOver() override;

  private:
    struct Pending {
        int id;
        LocalNotification notification;
        double remaining;
    };
    struct Shown {
        int id;
        unsigned serverId;
    };

    bool ServiceAnswers();
    // Shows it now; the service's id, 0 when it failed.
    unsigned Show(const LocalNotification& notification);
    void Close(unsigned serverId);
    bool StartTimer(const Pending& pending);

    GDBusConnection* connection_ = nullptr;
    std::string timerProgram_;
    std::string appName_ = kAppName;
    std::string iconName_ = kIconName;
    int importance_ = 3;  // the registered channel's
    int nextId_ = 1;
    std::vector<Pending> pending_;
    std::vector<Shown> shown_;
    std::vector<int> handedOver_;
};

// Installs the desktop notifications as the current service while it lives and
// puts the fallback back after. Make it before the engine, so that it outlives
// the engine and the live manager can hand pending reminders over at the end.
class DesktopNotificationsInstalled {
  public:
    DesktopNotificationsInstalled() {
        NotificationService::SetCurrent(std::make_shared<DesktopNotifications>());
    }
    ~DesktopNotificationsInstalled() { NotificationService::SetCurrent(nullptr); }
    DesktopNotificationsInstalled(const DesktopNotificationsInstalled&) = delete;
    DesktopNotificationsInstalled& operator=(const DesktopNotificationsInstalled&) = delete;
};

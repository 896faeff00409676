#pragma once

#include <limits>
#include <memory>
#include <string>

// What the system's notification service says of a notification id.
enum class NotificationStatus {
    Unavailable,  // there is no notification service to ask
    Unknown,      // never sent, cancelled, or forgotten by the service
    Scheduled,    // waiting for its fire time
    Delivered,    // shown to the player
};

const char* NotificationStatusName(NotificationStatus status);

// A channel groups the game's notifications under one name and importance.
struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
    int importance = 3;            // none 0, low 2, default 3, high 4
    int lockScreenVisibility = 0;  // private
};

// One notification to show a given time ahead.
struct LocalNotification {
    std::string title;
    std::string text;
    std::string channelId;
    double secondsAhead = 0.0;  // from the moment it is sent
    bool showTimestamp = true;
};

// The device's local-notification service. There is always a current one; until
// the platform installs its own, every operation reports "unavailable" and does
// nothing. All calls come from the main loop.
class NotificationService {
  public:
    virtual ~NotificationService() = default;

    virtual bool HasPermission(const std::string& permission) = 0;
    virtual void RequestPermission(const std::string& permission) = 0;
    virtual void CancelAllDisplayed() = 0;
    virtual void CancelAll() = 0;
    virtual void RegisterChannel(const NotificationChannel& channel) = 0;
    // Schedules the notification; returns its id (0 when nothing was scheduled).
    virtual int Send(const LocalNotification& notification) = 0;
    virtual NotificationStatus Status(int id) = 0;

    // Real seconds passed since the last call: a service that keeps the clock on
    // the game's side delivers what fell due. The game calls it every frame.
    virtual void Advance(double /*realSeconds*/) {}
    // Real seconds until Advance has something to deliver; infinity when nothing
    // waits on the game's side. The frame loop asks for a frame at that time, so
    // a reminder falls due on time while the screen stands still.
    virtual double SecondsUntilNextDue() const { return std::numeric_limits<double>::infinity(); }
    // The game is quitting: what is still pending is handed to the system when it
    // can keep it, or left as it is.
    virtual void HandOver() {}

    static NotificationService& Current();
    // nullptr restores the one that reports "unavailable".
    static void SetCurrent(std::shared_ptr<NotificationService> service);
};

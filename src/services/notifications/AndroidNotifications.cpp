/*
 * Turns reminder requests into calls on the current notification service and supplies that service
 * with elapsed time. Sending leaves a single scheduled reminder behind, while Update passes on the
 * real time since the previous frame and then books a frame for the moment the next reminder falls
 * due.
 */
#include "services/notifications/AndroidNotifications.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/Time.h"

double AndroidNotifications::SecondsAhead(TimeType timeType, float time) {
    // Widened to double before scaling; 1.5 hours gives 5400 s.
    const double t = time;
    switch (timeType) {
        case TimeType::Minutes:
            return t * 60.0;
        case TimeType::Hours:
            return t * 3600.0;
        case TimeType::Days:
            return t * 86400.0;
        case TimeType::Seconds:
            break;
    }
    return t;
}

NotificationChannel AndroidNotifications::DefaultChannel() {
    NotificationChannel channel;
    channel.id = kChannelId;
    channel.name = "Default Channel";
    channel.description = "Default Notifications";
    channel.importance = 3;
    channel.lockScreenVisibility = 0;
    return channel;
}

void AndroidNotifications::RequestPermission() {
    NotificationService& service = NotificationService::Current();
    if (!service.HasPermission(kPostPermission)) service.RequestPermission(kPostPermission);
    if (!service.HasPermission(kJobPermission)) service.RequestPermission(kJobPermission);
}

void AndroidNotifications::RegisterChannel() {
    NotificationService& service = NotificationService::Current();
    service.CancelAllDisplayed();
    service.RegisterChannel(DefaultChannel());
}

void AndroidNotifications::SendNotification(const std::string& text, TimeType timeType,
                                            float time) {
    LocalNotification notification;
    notification.title = kTitle;
    notification.text = text;
    notification.channelId = kChannelId;
    notification.secondsAhead = SecondsAhead(timeType, time);
    notification.showTimestamp = true;

    NotificationService& service = NotificationService::Current();
    const int id = service.Send(notification);
    // CancelAll drops the reminder just sent along with the older ones, so it is sent again and
    // ends up as the only one waiting, under a new id. One that was shown at once or refused is
    // not Scheduled, and the older ones then stay.
    if (service.Status(id) == NotificationStatus::Scheduled) {
        service.CancelAll();
        service.Send(notification);
    }
}

void AndroidNotifications::Update() {
    NotificationService& service = NotificationService::Current();
    const float now = engine::Time::realtimeSinceStartup();
    // The first frame only records a starting point, since lastRealtime_ begins at -1 and there is
    // no earlier frame to measure from.
    if (lastRealtime_ >= 0.0f && now > lastRealtime_) {
        service.Advance(static_cast<double>(now - lastRealtime_));
    }
    lastRealtime_ = now;
    // A loop that sleeps while nothing moves would otherwise deliver a reminder
    // only at the next input.
    const double due = service.SecondsUntilNextDue();
    // Infinity means nothing is waiting, so no frame is requested.
    if (std::isfinite(due)) {
        if (engine::Engine* current = engine::Engine::current()) current->RequestFrameIn(due);
    }
}

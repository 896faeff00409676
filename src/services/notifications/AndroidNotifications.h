#pragma once

#include <string>

#include "engine/Behaviour.h"
#include "services/notifications/NotificationService.h"

// The game's local notifications on the current notification service: asks for
// the permissions, registers the one channel and schedules a reminder a given
// time ahead, replacing any pending one. It also drives the service's clock
// from the frame loop.
class AndroidNotifications : public engine::Behaviour {
  public:
    enum class TimeType : int { Seconds = 0, Minutes = 1, Hours = 2, Days = 3 };

    static constexpr const char* kChannelId = "default_channel_id";
    static constexpr const char* kTitle = "Cryptsum";
    static constexpr const char* kPostPermission = "android.permission.POST_NOTIFICATIONS";
    static constexpr const char* kJobPermission = "android.permission.BIND_JOB_SERVICE";

    // Seconds ahead for `time` counted in `timeType` (fractions count; any
    // other value counts seconds).
    static double SecondsAhead(TimeType timeType, float time);
    static NotificationChannel DefaultChannel();

    void RequestPermission();
    void RegisterChannel();
    void SendNotification(const std::string& text, TimeType timeType, float time);

  protected:
    void Update() override;

  private:
    float lastRealtime_ = -1.0f;
};

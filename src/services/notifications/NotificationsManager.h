#pragma once

#include "engine/Behaviour.h"
#include "engine/Ref.h"

class AndroidNotifications;
class IOSNotifications;

// Starts the local notifications once per process: the first awake manager is
// Instance and outlives scene loads; it asks for the permissions and registers
// the channel when it starts. A later copy destroys its own object.
class NotificationsManager : public engine::Behaviour {
  public:
    static inline engine::Ref<NotificationsManager> Instance;

    engine::Ref<AndroidNotifications> androidNotifications;
    engine::Ref<IOSNotifications> iosNotifications;

  protected:
    void Awake() override;
    void Start() override;
};

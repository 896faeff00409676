#pragma once

#include "engine/Behaviour.h"
#include "engine/Ref.h"

class AndroidNotifications;
class IOSNotifications;

// Starts the local notifications once per process: the first awake manager is
// Instance and outlives scene loads; it asks for the permissions and registers
// the channel when it starts. A later copy destroys its own object. When the
// live one ends with the process, what is still pending is handed to the system.
class NotificationsManager : public engine::Behaviour {
  public:
    static inline engine::Ref<NotificationsManager> Instance;

    engine::Ref<AndroidNotifications> androidNotifications;
    engine::Ref<IOSNotifications> iosNotifications;

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    bool live_ = false;  // this is Instance
};

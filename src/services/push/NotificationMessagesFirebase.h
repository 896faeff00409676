#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "engine/Behaviour.h"
#include "services/push/PushMessaging.h"

// The game's side of push messaging on the current push client: when it wakes
// it asks for the permission, then has the client check its dependencies; when
// the client is available it takes the device's token, follows "/topics/all"
// and logs every message received. The client's completions may come off the
// main loop; the only state they write there is the token, behind its own lock.
//
// Beyond logging, a received message is also shown as a desktop notification
// (on the main loop, through the current notification service) while the
// player's "Notifications" setting is "ON": a player expects to see a message
// that was sent to them.
class NotificationMessagesFirebase : public engine::Behaviour {
  public:
    static constexpr const char* kTopic = "/topics/all";
    static constexpr const char* kLogPrefix = "Received New Message: ";

    // The device's push token, empty until known. Written by the client's
    // thread and read by the run logs on the main loop: every access copies the
    // whole text under one lock, held only for the copy.
    class Token {
      public:
        std::string Get() const {
            std::lock_guard lock(mutex_);
            return value_;
        }
        void Set(std::string value) {
            std::lock_guard lock(mutex_);
            value_.swap(value);
        }

      private:
        mutable std::mutex mutex_;
        std::string value_;
    };
    static inline Token UserToken;

    // The push client this component uses, set in the scene; empty when it
    // wakes: the current one.
    std::shared_ptr<PushMessaging> client;

  protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

  private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

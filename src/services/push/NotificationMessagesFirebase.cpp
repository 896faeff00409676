/*
 * Connects the push client to the game through a chain of callbacks: permission, then the
 * dependency check, then the handlers and the token. The callbacks may run on another thread, so a
 * received message is only queued in Shared under its mutex, and Update takes the queue and shows
 * the messages on the main loop. OnDestroy closes the queue and removes the handlers.
 */
#include "services/push/NotificationMessagesFirebase.h"

#include <spdlog/spdlog.h>

#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "framework/core/PlayerController.h"
#include "services/notifications/AndroidNotifications.h"
#include "services/notifications/NotificationService.h"

// What the client's callbacks reach: they may outlive the component (a late
// completion after the game has ended), so they hold this and not the
// component. Messages wait here for the main loop to show them.
struct NotificationMessagesFirebase::Shared {
    std::shared_ptr<PushMessaging> client;
    std::mutex mutex;
    std::vector<PushMessage> toShow;
    // Cleared under the mutex by OnDestroy, so a callback that locked its weak pointer just before
    // then drops its message instead of queueing it.
    bool live = true;
};

namespace {

void OnTokenReceived(const std::weak_ptr<PushMessaging>& client, const std::string& token) {
    NotificationMessagesFirebase::UserToken.Set(token);
    // Subscribing here, on each token received, means a device that is given a new token follows
    // the topic again.
    if (auto live = client.lock()) live->SubscribeToTopic(NotificationMessagesFirebase::kTopic);
}

}  // namespace

void NotificationMessagesFirebase::Awake() {
    engine::DontDestroyOnLoad(gameObject());
    shared_ = std::make_shared<Shared>();
    if (!client) client = PushMessaging::Current();
    shared_->client = client;
    std::weak_ptr<Shared> weak = shared_;
    shared_->client->RequestPermission([weak] {
        auto shared = weak.lock();
        if (!shared) return;
        shared->client->CheckAndFixDependencies([weak](PushDependencyStatus status) {
            auto shared = weak.lock();
            if (!shared) return;
            if (status != PushDependencyStatus::Available) {
                spdlog::error("Could not resolve all push messaging dependencies: {}",
                              PushDependencyStatusName(status));
                return;
            }
            const std::shared_ptr<PushMessaging> client = shared->client;
            client->GetDefaultInstance();
            // The client keeps its handlers: they hold it only weakly.
            std::weak_ptr<PushMessaging> weakClient = client;
            client->SetTokenReceived(
                [weakClient](const std::string& token) { OnTokenReceived(weakClient, token); });
            client->SetMessageReceived([weak](const PushMessage& message) {
                spdlog::info("{}{}", kLogPrefix, message.body);
                if (auto shared = weak.lock()) {
                    std::lock_guard lock(shared->mutex);
                    if (shared->live) shared->toShow.push_back(message);
                }
                engine::Engine::RequestFrame();  // shown by the next update
            });
            // Asked for last, with both handlers in place, because obtaining a token can also set
            // off the token handler that subscribes to the topic. A failed request leaves
            // UserToken as it was.
            client->GetToken([](bool ok, const std::string& token) {
                if (ok) UserToken.Set(token);
            });
        });
    });
}

void NotificationMessagesFirebase::Update() {
    if (!shared_) return;
    std::vector<PushMessage> messages;
    {
        // The lock covers the swap alone, so the client's thread is not held up while
        // notifications are sent.
        std::lock_guard lock(shared_->mutex);
        messages.swap(shared_->toShow);
    }
    if (messages.empty()) return;
    // An unset preference is the settings' default, "ON".
    const std::string setting = Korvane::Selvo::PlayerController::HasKey("Notifications")
                                    ? Korvane::Selvo::PlayerController::GetPref("Notifications")
                                    : std::string("ON");
    // The messages have already left the queue, so those that arrive while the setting is off are
    // dropped, not shown later.
    if (setting != "ON") return;
    NotificationService& service = NotificationService::Current();
    for (const PushMessage& message : messages) {
        LocalNotification notification;
        notification.title = message.title.empty() ? AndroidNotifications::kTitle : message.title;
        notification.text = message.body;
        notification.channelId = AndroidNotifications::kChannelId;
        notification.secondsAhead = 0.0;
        service.Send(notification);
    }
}

void NotificationMessagesFirebase::OnDestroy() {
    if (!shared_) return;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->live = false;
        shared_->toShow.clear();
    }
    shared_->client->SetTokenReceived(nullptr);
    shared_->client->SetMessageReceived(nullptr);
    shared_.reset();
}

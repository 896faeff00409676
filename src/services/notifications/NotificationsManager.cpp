/*
 * Sets up notifications through its Android component and hands pending reminders over when it is
 * destroyed, with live_ marking the one manager entitled to do so.
 */
#include "services/notifications/NotificationsManager.h"

#include "engine/GameObject.h"
#include "engine/Object.h"
#include "services/notifications/AndroidNotifications.h"
#include "services/notifications/IOSNotifications.h"
#include "services/notifications/NotificationService.h"

void NotificationsManager::Awake() {
    // A duplicate returns before live_ is set, so its own OnDestroy neither clears Instance nor
    // hands anything over.
    if (Instance && Instance.get() != this) {
        gameObject()->SetActive(false);
        engine::Destroy(gameObject());
        return;
    }
    Instance = this;
    live_ = true;
    engine::DontDestroyOnLoad(gameObject());
}

void NotificationsManager::Start() {
    if (!androidNotifications) return;
    androidNotifications->RequestPermission();
    androidNotifications->RegisterChannel();
}

void NotificationsManager::OnDestroy() {
    if (!live_) return;
    live_ = false;
    Instance.reset();
    NotificationService::Current().HandOver();
}

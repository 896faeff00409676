#include "services/notifications/NotificationsManager.h"

#include "engine/GameObject.h"
#include "engine/Object.h"
#include "services/notifications/AndroidNotifications.h"
#include "services/notifications/IOSNotifications.h"

void NotificationsManager::Awake() {
    if (Instance && Instance.get() != this) {
        gameObject()->SetActive(false);
        engine::Destroy(gameObject());
        return;
    }
    Instance = this;
    engine::DontDestroyOnLoad(gameObject());
}

void NotificationsManager::Start() {
    if (!androidNotifications) return;
    androidNotifications->RequestPermission();
    androidNotifications->RegisterChannel();
}

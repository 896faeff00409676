#pragma once

#include "engine/Behaviour.h"

// The other phone platform's local notifications: a placeholder with no
// behaviour, kept so that the manager's reference has its component.
class IOSNotifications : public engine::Behaviour {};

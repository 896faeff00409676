/*
 * Connects a behaviour's enabled flag and routines to the engine: flag changes go to
 * SyncBehaviour, and routines are run by the engine's RoutineScheduler with this behaviour as
 * their owner.
 */
#include "engine/Behaviour.h"

#include <spdlog/spdlog.h>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/RoutineScheduler.h"

namespace engine {

Behaviour::~Behaviour() {
    // kNoSlot marks an empty routine list, which needs no scheduler. The engine is checked because
    // a behaviour may be destroyed when none exists.
    if (firstRoutine_ != Routine::kNoSlot && Engine::current())
        Engine::current()->routines().StopAll(this);
}

void Behaviour::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Without a game object only the flag is stored.
    if (gameObject() && !IsDestroyed()) Engine::Get().SyncBehaviour(this);
}

Coroutine Behaviour::StartCoroutine(Routine routine) {
    // Only the object's state is tested, not enabled_, so a disabled behaviour on an active object
    // can still start routines.
    if (IsDestroyed() || !gameObject() || !gameObject()->activeInHierarchy()) {
        spdlog::error("a routine cannot start on '{}': its game object is inactive or destroyed",
                      name());
        return {};
    }
    return Engine::Get().routines().Start(this, std::move(routine));
}

void Behaviour::StopCoroutine(Coroutine& routine) {
    if (Engine::current()) Engine::current()->routines().Stop(routine);
    routine = {};
}

void Behaviour::StopAllCoroutines() {
    if (Engine::current()) Engine::current()->routines().StopAll(this);
}

}  // namespace engine

#pragma once

#include <functional>
#include <type_traits>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/Color.h"
#include "engine/Sequence.h"
#include "engine/Tween.h"

namespace engine {

class Object;
class Transform;

// Makes tweens in the current engine's pool. Value tweens read their start
// value through the getter when they start and write every step through the
// setter; give them a target (SetTarget or SetLink) whenever the setter touches
// an object, so the tween dies with it. The Transform helpers set the transform
// as the target themselves.
class Tweens {
  public:
    template <class V>
    using Getter = std::type_identity_t<std::function<V()>>;
    template <class V>
    using Setter = std::type_identity_t<std::function<void(V)>>;

    // V is float, glm::vec2, glm::vec3, glm::vec4 or Color.
    template <class V>
    static Tween To(Getter<V> getter, Setter<V> setter, V end, float duration);
    // The alpha of a colour reached through a getter and setter.
    static Tween ToAlpha(Getter<Color> getter, Setter<Color> setter, float endAlpha,
                         float duration);
    // A float from one value to another, handed to onValue each step.
    static Tween Float(float from, float to, float duration, std::function<void(float)> onValue);
    // Calls back after a delay (an empty tween with OnComplete).
    static Tween DelayedCall(float delay, std::function<void()> callback, bool unscaled = false);

    static Tween Move(Transform* t, const glm::vec3& end, float duration);
    static Tween MoveX(Transform* t, float end, float duration);
    static Tween MoveY(Transform* t, float end, float duration);
    static Tween MoveZ(Transform* t, float end, float duration);
    static Tween LocalMove(Transform* t, const glm::vec3& end, float duration);
    static Tween LocalMoveX(Transform* t, float end, float duration);
    static Tween LocalMoveY(Transform* t, float end, float duration);
    static Tween LocalMoveZ(Transform* t, float end, float duration);
    static Tween Scale(Transform* t, const glm::vec3& end, float duration);
    static Tween Scale(Transform* t, float end, float duration);
    static Tween ScaleX(Transform* t, float end, float duration);
    static Tween ScaleY(Transform* t, float end, float duration);
    // Shortest turn from the current rotation to the Euler angles (degrees).
    static Tween Rotate(Transform* t, const glm::vec3& endEuler, float duration);
    static Tween LocalRotate(Transform* t, const glm::vec3& endEuler, float duration);

    // Jolts the local position around where it was when the shake starts, less
    // and less, vibrato times per second, and ends back there.
    static Tween ShakePosition(Transform* t, float duration, float strength, float vibrato = 10.0f);

    static Sequence CreateSequence();

    // Kills every tween with this target; returns how many.
    static int Kill(const Object* target, bool complete = false);
    static int KillAll(bool complete = false);
    static int Complete(const Object* target);
    static int Pause(const Object* target);
    static int Play(const Object* target);
    static bool IsTweening(const Object* target);
    // Top-level tweens alive (sequences count once).
    static int TotalActive();
};

}  // namespace engine

/*
 * Turns requests such as moving a transform or fading an alpha into tweens in the engine's pool. A
 * value tween is a getter, a setter and an end value wrapped in ValueOf, which Make hands to the
 * pool. The pool calls Capture to read the start, then Apply with eased progress, which blends and
 * passes the result to the setter. The transform helpers supply lambdas over a raw Transform
 * pointer and set that transform as the target, while DelayedCall creates a tween with no value.
 * The remaining functions forward to the pool.
 */
#include "engine/Tweens.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/Engine.h"
#include "engine/Transform.h"
#include "engine/TweenManager.h"

namespace engine {

namespace {

// Progress is not clamped, so an ease that overshoots carries the value past its end: from 2 to
// 10, a t of 0.25 gives 4 and 1.1 gives 10.8.
template <class V>
V Blend(const V& a, const V& b, float t) {
    return a + (b - a) * t;
}
template <>
Color Blend(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}
// The slerp takes the shorter arc even when the two quaternions have opposite signs. Normalizing
// keeps rounding errors from reaching the setter as a non-unit rotation.
template <>
glm::quat Blend(const glm::quat& a, const glm::quat& b, float t) {
    return glm::normalize(glm::slerp(a, b, t));
}

// Moves start on by whole spans, for incremental loops: from 2 to 10, increments of 2 gives 18.
template <class V>
V Offset(const V& start, const V& end, int increments) {
    return start + (end - start) * static_cast<float>(increments);
}
// Blend with an unclamped t is the same formula, applied channel by channel.
template <>
Color Offset(const Color& start, const Color& end, int increments) {
    return Blend(start, end, static_cast<float>(increments));
}
template <>
glm::quat Offset(const glm::quat& start, const glm::quat&, int) {
    return start;
}

template <class V>
V Add(const V& a, const V& b) {
    return a + b;
}
template <>
Color Add(const Color& a, const Color& b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
}
// The right-hand factor acts first, so b turns about the fixed axes, not the axes already turned
// by a.
template <>
glm::quat Add(const glm::quat& a, const glm::quat& b) {
    return b * a;  // turn further by b
}

// Holds both ends of one tween. Capture has to run before the first Apply, because start_ is only
// a default value until then.
template <class V>
class ValueOf final : public TweenValue {
  public:
    ValueOf(std::function<V()> getter, std::function<void(V)> setter, V end)
        : getter_(std::move(getter)), setter_(std::move(setter)), end_(end) {}
    // A relative end is overwritten with the absolute one: start 3 and end 5 leave end_ at 8. Each
    // further relative capture would add the start again.
    void Capture(bool relative) override {
        if (getter_) start_ = getter_();
        if (relative) end_ = Add(start_, end_);
    }
    void Apply(float eased, int increments) override {
        if (!setter_) return;
        if (increments == 0) {
            setter_(Blend(start_, end_, eased));
        } else {
            // Both ends shift by the completed cycles, so a cycle begins where the last one
            // finished. From 2 to 10 with one increment, base is 10 and top is 18, and eased 0.5
            // sets 14.
            const V base = Offset(start_, end_, increments);
            const V top = Offset(start_, end_, increments + 1);
            setter_(Blend(base, top, eased));
        }
    }

  private:
    std::function<V()> getter_;
    std::function<void(V)> setter_;
    V start_{};
    V end_;
};

TweenManager& Pool() {
    return Engine::Get().tweens();
}

template <class V>
Tween Make(std::function<V()> getter, std::function<void(V)> setter, V end, float duration) {
    return Pool().Create(std::make_unique<ValueOf<V>>(std::move(getter), std::move(setter), end),
                         duration);
}

// The product acts from right to left: Z first, then X, then Y. The order matters: angles (90, 0,
// 90) take the up vector to (-1, 0, 0), while X before Z would take it to (0, 0, 1).
glm::quat EulerToQuat(const glm::vec3& degrees) {
    const glm::vec3 r = glm::radians(degrees);
    return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
           glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

}  // namespace

template <class V>
Tween Tweens::To(Getter<V> getter, Setter<V> setter, V end, float duration) {
    return Make<V>(std::move(getter), std::move(setter), end, duration);
}
// The template body is visible only in this file, so callers elsewhere link against these
// instantiations. A new value type needs a line here, and its own Blend, Offset and Add if it
// lacks the vector operators.
template Tween Tweens::To<float>(Getter<float>, Setter<float>, float, float);
template Tween Tweens::To<glm::vec2>(Getter<glm::vec2>, Setter<glm::vec2>, glm::vec2, float);
template Tween Tweens::To<glm::vec3>(Getter<glm::vec3>, Setter<glm::vec3>, glm::vec3, float);
template Tween Tweens::To<glm::vec4>(Getter<glm::vec4>, Setter<glm::vec4>, glm::vec4, float);
template Tween Tweens::To<Color>(Getter<Color>, Setter<Color>, Color, float);

// Each step reads the colour again and replaces only its alpha, so changes made to red, green or
// blue meanwhile survive. Both functions are needed for a write; without a getter the start is 0
// and nothing is set.
Tween Tweens::ToAlpha(Getter<Color> getter, Setter<Color> setter, float endAlpha, float duration) {
    auto get = [getter] { return getter ? getter().a : 0.0f; };
    auto set = [getter, setter](float a) {
        if (!getter || !setter) return;
        Color c = getter();
        c.a = a;
        setter(c);
    };
    return Make<float>(get, set, endAlpha, duration);
}

Tween Tweens::Float(float from, float to, float duration, std::function<void(float)> onValue) {
    return Make<float>([from] { return from; }, std::move(onValue), to, duration);
}

// With no value and a duration of 0, the delay is the whole wait and completion makes the call. No
// target is set here, so a caller who wants the call tied to an object must add one.
Tween Tweens::DelayedCall(float delay, std::function<void()> callback, bool unscaled) {
    Tween t = Pool().Create(nullptr, 0.0f);
    t.SetEase(Ease::Linear).SetDelay(delay).SetUpdate(unscaled).OnComplete(std::move(callback));
    return t;
}

Tween Tweens::Move(Transform* t, const glm::vec3& end, float duration) {
    return Make<glm::vec3>([t] { return t->position(); }, [t](glm::vec3 v) { t->setPosition(v); },
                           end, duration)
        .SetTarget(t);
}

namespace {
// Reads the whole vector again at each step and changes one component, so tweens on different axes
// of one transform can run together without undoing each other.
Tween MoveAxis(Transform* t, int axis, float end, float duration, bool local) {
    auto get = [t, axis, local] { return (local ? t->localPosition() : t->position())[axis]; };
    auto set = [t, axis, local](float v) {
        glm::vec3 p = local ? t->localPosition() : t->position();
        p[axis] = v;
        if (local)
            t->setLocalPosition(p);
        else
            t->setPosition(p);
    };
    return Make<float>(get, set, end, duration).SetTarget(t);
}
Tween ScaleAxis(Transform* t, int axis, float end, float duration) {
    auto get = [t, axis] { return t->localScale()[axis]; };
    auto set = [t, axis](float v) {
        glm::vec3 s = t->localScale();
        s[axis] = v;
        t->setLocalScale(s);
    };
    return Make<float>(get, set, end, duration).SetTarget(t);
}
}  // namespace

Tween Tweens::MoveX(Transform* t, float end, float d) {
    return MoveAxis(t, 0, end, d, false);
}
Tween Tweens::MoveY(Transform* t, float end, float d) {
    return MoveAxis(t, 1, end, d, false);
}
Tween Tweens::MoveZ(Transform* t, float end, float d) {
    return MoveAxis(t, 2, end, d, false);
}
Tween Tweens::LocalMoveX(Transform* t, float end, float d) {
    return MoveAxis(t, 0, end, d, true);
}
Tween Tweens::LocalMoveY(Transform* t, float end, float d) {
    return MoveAxis(t, 1, end, d, true);
}
Tween Tweens::LocalMoveZ(Transform* t, float end, float d) {
    return MoveAxis(t, 2, end, d, true);
}

Tween Tweens::LocalMove(Transform* t, const glm::vec3& end, float duration) {
    return Make<glm::vec3>([t] { return t->localPosition(); },
                           [t](glm::vec3 v) { t->setLocalPosition(v); }, end, duration)
        .SetTarget(t);
}

Tween Tweens::Scale(Transform* t, const glm::vec3& end, float duration) {
    return Make<glm::vec3>([t] { return t->localScale(); },
                           [t](glm::vec3 v) { t->setLocalScale(v); }, end, duration)
        .SetTarget(t);
}

Tween Tweens::Scale(Transform* t, float end, float duration) {
    return Scale(t, glm::vec3(end), duration);
}
Tween Tweens::ScaleX(Transform* t, float end, float d) {
    return ScaleAxis(t, 0, end, d);
}
Tween Tweens::ScaleY(Transform* t, float end, float d) {
    return ScaleAxis(t, 1, end, d);
}

// The angles become one quaternion up front, so full turns are lost: from no rotation, 270 degrees
// about Y plays as 90 degrees the other way.
Tween Tweens::Rotate(Transform* t, const glm::vec3& endEuler, float duration) {
    const glm::quat end = EulerToQuat(endEuler);
    return Make<glm::quat>([t] { return t->rotation(); }, [t](glm::quat q) { t->setRotation(q); },
                           end, duration)
        .SetTarget(t);
}

Tween Tweens::LocalRotate(Transform* t, const glm::vec3& endEuler, float duration) {
    const glm::quat end = EulerToQuat(endEuler);
    return Make<glm::quat>([t] { return t->localRotation(); },
                           [t](glm::quat q) { t->setLocalRotation(q); }, end, duration)
        .SetTarget(t);
}

// The tween itself only runs a progress from 0 to 1, and the setter turns that into an offset. The
// getter doubles as the hook that records the origin at capture, and the shared pointer lets the
// separately stored setter see it. With duration 0.5 and vibrato 10 there are 5 steps; at least
// one is kept for very short shakes.
Tween Tweens::ShakePosition(Transform* t, float duration, float strength, float vibrato) {
    auto origin = std::make_shared<glm::vec3>(0.0f);
    const float steps = std::max(1.0f, vibrato * duration);
    auto get = [t, origin] {
        *origin = t->localPosition();
        return 0.0f;
    };
    auto set = [t, origin, strength, steps](float progress) {
        // A fixed pseudo-random direction per step, so a shake is repeatable.
        const float k = std::floor(progress * steps);
        // Subtracting the floor leaves a fraction from 0 up to 1, for negative values too, which
        // becomes an angle in the XY plane. The direction holds for a whole step while the amount
        // shrinks: at progress 0.5 of 5 steps, k is 2 and the offset is half the strength. At
        // progress 1 it is zero.
        const float a = std::sin(k * 12.9898f) * 43758.5453f;
        const float angle = (a - std::floor(a)) * glm::two_pi<float>();
        const float amount = strength * (1.0f - progress);
        t->setLocalPosition(*origin + amount * glm::vec3(std::cos(angle), std::sin(angle), 0.0f));
    };
    return Make<float>(get, set, 1.0f, duration).SetEase(Ease::Linear).SetTarget(t);
}

Sequence Tweens::CreateSequence() {
    return Pool().CreateSequence();
}

int Tweens::Kill(const Object* target, bool complete) {
    return Pool().KillTarget(target, complete);
}
int Tweens::KillAll(bool complete) {
    return Pool().KillAll(complete);
}
int Tweens::Complete(const Object* target) {
    return Pool().CompleteTarget(target);
}
// Pause and Play share one pool call; the flag is the paused state wanted.
int Tweens::Pause(const Object* target) {
    return Pool().PauseTarget(target, true);
}
int Tweens::Play(const Object* target) {
    return Pool().PauseTarget(target, false);
}
bool Tweens::IsTweening(const Object* target) {
    return Pool().IsTweening(target);
}
int Tweens::TotalActive() {
    return Pool().TotalActive();
}

}  // namespace engine

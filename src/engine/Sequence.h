#pragma once

#include <functional>

#include "engine/Tween.h"

namespace engine {

// A tween made of tweens on a timeline. Tweens added to a sequence are owned by
// it: they no longer play on their own, and they live and die with it. Add
// everything right after creating it, before its first update. Each nested
// tween takes its start value when the sequence first reaches it; a Restart
// loop rewinds every nested tween to that value. Endless loops of a nested
// tween count as one cycle. Default ease of a sequence: Linear.
class Sequence : public Tween {
  public:
    Sequence() = default;

    // At the end of the timeline.
    Sequence& Append(Tween tween);
    // At the start of the last appended or joined tween.
    Sequence& Join(Tween tween);
    // At a given time.
    Sequence& Insert(float atSeconds, Tween tween);
    Sequence& AppendInterval(float seconds);
    // Pushes everything later by the interval.
    Sequence& PrependInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(float atSeconds, std::function<void()> callback);
    Sequence& PrependCallback(std::function<void()> callback);

    // The chaining setters of Tween, returning the sequence.
    Sequence& SetEase(Ease ease) { return Self(Tween::SetEase(ease)); }
    Sequence& SetLoops(int loops, LoopType type = LoopType::Restart) {
        return Self(Tween::SetLoops(loops, type));
    }
    Sequence& SetDelay(float seconds) { return Self(Tween::SetDelay(seconds)); }
    Sequence& SetUpdate(bool unscaled) { return Self(Tween::SetUpdate(unscaled)); }
    Sequence& SetUpdate(UpdateType type, bool unscaled = false) {
        return Self(Tween::SetUpdate(type, unscaled));
    }
    Sequence& SetTarget(Object* target) { return Self(Tween::SetTarget(target)); }
    Sequence& SetLink(GameObject* gameObject) { return Self(Tween::SetLink(gameObject)); }
    Sequence& SetAutoKill(bool autoKill) { return Self(Tween::SetAutoKill(autoKill)); }
    Sequence& OnStart(std::function<void()> f) { return Self(Tween::OnStart(std::move(f))); }
    Sequence& OnUpdate(std::function<void()> f) { return Self(Tween::OnUpdate(std::move(f))); }
    Sequence& OnStepComplete(std::function<void()> f) {
        return Self(Tween::OnStepComplete(std::move(f)));
    }
    Sequence& OnComplete(std::function<void()> f) { return Self(Tween::OnComplete(std::move(f))); }
    Sequence& OnKill(std::function<void()> f) { return Self(Tween::OnKill(std::move(f))); }

  private:
    friend class TweenManager;
    Sequence(uint32_t index, uint32_t generation) : Tween(index, generation) {}
    Sequence& Self(Tween&) { return *this; }
};

}  // namespace engine

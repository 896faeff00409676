/*
 * Runs one object's state machine over a shared controller that it only reads. Setters write to
 * the animator's own copy of the parameters, where every kind is kept as a float. Once a frame
 * LateUpdate hands a time step to Step, which picks a transition with Holds and applies it with
 * Take. A step takes at most one transition, so a chain of states needs several steps.
 */
#include "engine/Animator.h"

#include "engine/Time.h"

namespace engine {

void Animator::setController(std::shared_ptr<const AnimatorController> controller) {
    controller_ = std::move(controller);
    // Values set before this call are dropped, so assign the controller first and set parameters
    // afterwards.
    params_.clear();
    state_.clear();
    stateTime_ = 0.0f;
    if (!controller_) return;
    for (const auto& [name, p] : controller_->parameters()) params_.emplace(name, p);
    state_ = controller_->entryState();
}

AnimatorParameter& Animator::Param(std::string_view name, AnimatorParameterType type) {
    auto it = params_.find(name);
    // The type counts only for a new name. An existing parameter keeps its own, so SetTrigger on a
    // Bool stores 1 and Take will not clear it.
    if (it == params_.end())
        it = params_.emplace(std::string(name), AnimatorParameter{type, 0.0f}).first;
    return it->second;
}

const AnimatorParameter* Animator::Find(std::string_view name) const {
    auto it = params_.find(name);
    return it == params_.end() ? nullptr : &it->second;
}

void Animator::SetTrigger(std::string_view name) {
    Param(name, AnimatorParameterType::Trigger).value = 1.0f;
}

void Animator::ResetTrigger(std::string_view name) {
    Param(name, AnimatorParameterType::Trigger).value = 0.0f;
}

bool Animator::IsTriggerSet(std::string_view name) const {
    const AnimatorParameter* p = Find(name);
    return p && p->type == AnimatorParameterType::Trigger && p->value != 0.0f;
}

void Animator::SetBool(std::string_view name, bool value) {
    Param(name, AnimatorParameterType::Bool).value = value ? 1.0f : 0.0f;
}

bool Animator::GetBool(std::string_view name) const {
    const AnimatorParameter* p = Find(name);
    return p && p->value != 0.0f;
}

void Animator::SetFloat(std::string_view name, float value) {
    Param(name, AnimatorParameterType::Float).value = value;
}

float Animator::GetFloat(std::string_view name) const {
    const AnimatorParameter* p = Find(name);
    return p ? p->value : 0.0f;
}

void Animator::SetInteger(std::string_view name, int value) {
    // Floats hold whole numbers exactly only up to 16777216; 16777217 would read back as 16777216.
    Param(name, AnimatorParameterType::Int).value = static_cast<float>(value);
}

int Animator::GetInteger(std::string_view name) const {
    const AnimatorParameter* p = Find(name);
    return p ? static_cast<int>(p->value) : 0;
}

void Animator::Play(std::string_view state) {
    if (!controller_ || !controller_->FindState(state)) return;
    state_ = std::string(state);
    stateTime_ = 0.0f;
}

bool Animator::Holds(const AnimatorTransition& t) const {
    if (t.exitTime >= 0.0f && stateTime_ < t.exitTime) return false;
    if (t.exitTime < 0.0f && t.conditions.empty()) return false;  // would fire every frame
    for (const AnimatorCondition& c : t.conditions) {
        const AnimatorParameter* p = Find(c.parameter);
        // A missing parameter counts as 0, so IfNot passes on it and If does not.
        float v = p ? p->value : 0.0f;
        bool ok = false;
        switch (c.mode) {
            case ConditionMode::If:
                ok = v != 0.0f;
                break;
            case ConditionMode::IfNot:
                ok = v == 0.0f;
                break;
            case ConditionMode::Greater:
                ok = v > c.threshold;
                break;
            case ConditionMode::Less:
                ok = v < c.threshold;
                break;
            case ConditionMode::Equals:
                ok = v == c.threshold;
                break;
            case ConditionMode::NotEqual:
                ok = v != c.threshold;
                break;
        }
        if (!ok) return false;
    }
    return true;
}

void Animator::Take(const AnimatorTransition& t) {
    // Only triggers named in this transition's conditions are cleared; others stay pending for
    // later steps, and bools keep their value.
    for (const AnimatorCondition& c : t.conditions) {
        auto it = params_.find(c.parameter);
        if (it != params_.end() && it->second.type == AnimatorParameterType::Trigger) {
            it->second.value = 0.0f;
        }
    }
    state_ = t.to;
    stateTime_ = 0.0f;
}

void Animator::Step(float dt) {
    if (!controller_) return;
    // Time moves before the tests: at 0.9 s, a step of 0.2 at speed 1 passes an exitTime of 1.0 at
    // once, and Take drops the extra 0.1.
    stateTime_ += dt * speed_;
    const AnimatorTransition* chosen = nullptr;
    // Table order is priority, as the first match wins.
    for (const auto& t : controller_->transitions()) {
        if (t.from == state_ && Holds(t)) {
            chosen = &t;
            break;
        }
    }
    if (!chosen) {
        for (const auto& t : controller_->transitions()) {
            // Excluding the current state stops a condition that stays true from restarting its
            // target on every step.
            if (t.from.empty() && t.to != state_ && Holds(t)) {
                chosen = &t;
                break;
            }
        }
    }
    if (chosen) Take(*chosen);
}

void Animator::LateUpdate() {
    Step(updateMode_ == UpdateMode::UnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
}

}  // namespace engine

/*
 * Builds the tables that animators play from; the Add calls return the controller so they can be
 * chained. Insertion order matters, since it sets the entry state and which transition is tested
 * first.
 */
#include "engine/AnimatorController.h"

namespace engine {

AnimatorController& AnimatorController::AddParameter(const std::string& name,
                                                     AnimatorParameterType type,
                                                     float defaultValue) {
    parameters_[name] = AnimatorParameter{type, defaultValue};
    return *this;
}

AnimatorController& AnimatorController::AddState(const std::string& name, float length, bool loop) {
    states_.push_back(AnimatorState{name, length, loop});
    return *this;
}

AnimatorController& AnimatorController::AddTransition(AnimatorTransition transition) {
    transitions_.push_back(std::move(transition));
    return *this;
}

AnimatorController& AnimatorController::AddTriggerTransition(const std::string& from,
                                                             const std::string& to,
                                                             const std::string& trigger) {
    // Adding only when missing keeps the type and default of a parameter declared earlier, which
    // AddParameter would overwrite.
    if (!parameters_.count(trigger)) AddParameter(trigger, AnimatorParameterType::Trigger);
    return AddTransition(AnimatorTransition{from, to, {{trigger, ConditionMode::If, 0.0f}}, -1.0f});
}

const AnimatorState* AnimatorController::FindState(std::string_view name) const {
    for (const auto& state : states_) {
        // The first of two equal names wins. The pointer goes into the vector, so a later AddState
        // can invalidate it.
        if (state.name == name) return &state;
    }
    return nullptr;
}

}  // namespace engine

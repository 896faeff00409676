#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

// A named value an animator's transitions test. Triggers are bools that stay set
// until a transition that tests them is taken (or ResetTrigger).
struct AnimatorParameter {
    AnimatorParameterType type = AnimatorParameterType::Bool;
    float value = 0.0f;  // bools and triggers: 0 or 1
};

enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

// One test of a transition: If/IfNot for bools and triggers, the comparisons
// with threshold for floats and ints.
struct AnimatorCondition {
    std::string parameter;
    ConditionMode mode = ConditionMode::If;
    float threshold = 0.0f;
};

// A change of state, taken when every condition holds and, with exitTime set,
// once the source state has played that many seconds. from == "" means from
// any state (the target itself excluded).
struct AnimatorTransition {
    std::string from;
    std::string to;
    std::vector<AnimatorCondition> conditions;
    float exitTime = -1.0f;  // seconds into the source state; < 0 = none
};

// A pose or clip. length is in seconds (0 = not known); looping states repeat.
struct AnimatorState {
    std::string name;
    float length = 0.0f;
    bool loop = true;
};

// The shared table of an animator: parameters with their defaults, states and
// transitions. The first state added is the entry state. Built in code by the
// scenes and shared by every animator that plays it.
class AnimatorController {
  public:
    AnimatorController& AddParameter(const std::string& name, AnimatorParameterType type,
                                     float defaultValue = 0.0f);
    AnimatorController& AddState(const std::string& name, float length = 0.0f, bool loop = true);
    AnimatorController& AddTransition(AnimatorTransition transition);
    // Shorthand: from --trigger--> to ("" from = any state).
    AnimatorController& AddTriggerTransition(const std::string& from, const std::string& to,
                                             const std::string& trigger);

    const std::map<std::string, AnimatorParameter, std::less<>>& parameters() const {
        return parameters_;
    }
    const std::vector<AnimatorState>& states() const { return states_; }
    const std::vector<AnimatorTransition>& transitions() const { return transitions_; }
    const AnimatorState* FindState(std::string_view name) const;
    std::string entryState() const { return states_.empty() ? std::string() : states_[0].name; }

  private:
    std::map<std::string, AnimatorParameter, std::less<>> parameters_;
    std::vector<AnimatorState> states_;
    std::vector<AnimatorTransition> transitions_;
};

}  // namespace engine

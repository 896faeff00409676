#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/AnimatorController.h"
#include "engine/Behaviour.h"

namespace engine {

// Plays an AnimatorController: holds this object's parameter values and its
// current state, and after every frame's updates (LateUpdate) takes the first
// transition whose conditions hold: from the current state first, then from
// any state. A taken transition consumes the triggers it tested. The renderer
// reads stateTime() to time a figure's motion within its pose, and whether a
// door's animator has left its entry state; it never reads state names.
//
// Unknown parameter names are added on first set with the kind the setter
// implies, so game code works before an asset defines them; reads of unknown
// names give false or 0.
class Animator : public Behaviour {
  public:
    enum class UpdateMode { Normal, UnscaledTime };

    const std::shared_ptr<const AnimatorController>& controller() const { return controller_; }
    // Resets parameters to the controller's defaults and enters its entry state.
    void setController(std::shared_ptr<const AnimatorController> controller);

    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;
    // Whether a trigger is set and not consumed yet.
    bool IsTriggerSet(std::string_view name) const;

    const std::string& currentState() const { return state_; }
    // Seconds spent in the current state (times speed).
    float stateTime() const { return stateTime_; }
    // Jumps straight to a state (no transition); unknown names are ignored.
    void Play(std::string_view state);

    float speed() const { return speed_; }
    void setSpeed(float s) { speed_ = s; }
    UpdateMode updateMode() const { return updateMode_; }
    void setUpdateMode(UpdateMode m) { updateMode_ = m; }

    // Advances the state by dt seconds and takes transitions; LateUpdate calls
    // it with the frame's time.
    void Step(float dt);

  protected:
    void LateUpdate() override;

  private:
    AnimatorParameter& Param(std::string_view name, AnimatorParameterType type);
    const AnimatorParameter* Find(std::string_view name) const;
    bool Holds(const AnimatorTransition& t) const;
    void Take(const AnimatorTransition& t);

    std::shared_ptr<const AnimatorController> controller_;
    std::map<std::string, AnimatorParameter, std::less<>> params_;
    std::string state_;
    float stateTime_ = 0.0f;
    float speed_ = 1.0f;
    UpdateMode updateMode_ = UpdateMode::Normal;
};

}  // namespace engine

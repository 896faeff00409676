#pragma once

namespace engine {

// Placeholder until the tween pool lands.
class TweenManager {
  public:
    void Update(float, float) {}
    void KillAll(bool) {}
};

}  // namespace engine

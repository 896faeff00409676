#pragma once

#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/Tween.h"

namespace Korvane::Cryptsum {

// Owns the game's time scale during a battle: the slow motion that comes with each
// wave banner and recovers in real time, and sudden death, which freezes the game
// once per room when the first monster nears the finish, until the next completed
// answer or the end of its countdown. Scene singleton: a newer one destroys the
// object of the older.
class TimeManager : public engine::Behaviour {
  public:
    static TimeManager* Instance();

    bool EnableSlowmotion = true;
    float starterTime = 2.0f;
    float starterSpeed = 0.1f;
    float slowmotionTime = 2.0f;
    float slowmotionSpeed = 0.1f;
    float suddenDeathTime = 0.2f;
    int suddenDeathCount = 0;

    bool SuddenDeath() const { return suddenDeath_; }

    void StartSlowMotion();
    void SuddenDeathTime();
    void SuddenDeathEnds();
    void SuddenDeathReset();

  protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

  private:
    static engine::Ref<TimeManager> instance;
    bool suddenDeath_ = false;
    engine::Tween freeze_;
};

}  // namespace Korvane::Cryptsum

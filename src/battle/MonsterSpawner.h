#pragma once

#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "battle/BaseMonster.h"
#include "content/LevelSettingsData.h"
#include "engine/Behaviour.h"
#include "engine/CanvasGroup.h"
#include "engine/Ease.h"
#include "engine/Prefab.h"
#include "engine/Ref.h"
#include "engine/Transform.h"
#include "questions/MonstersData.h"
#include "questions/RoomData.h"

class MonsterDifficulty;

namespace Korvane::Cryptsum {

class BaseMonster;

// Fills the corridor with monsters for one room: the room's waves in order in
// Adventure (the room is won once the last wave is out and every monster is gone),
// or endless rising waves in Survival until the run is lost. Keeps the monster pool
// (objects are deactivated and reused, never destroyed), shows the wave banner,
// pushes monsters back after a multiple answer and tracks the earliest living
// monster. Lives with "GameScene".
class MonsterSpawner : public engine::Behaviour {
  public:
    engine::Ref<engine::Transform> monstersParent;
    MonsterDifficulty* monsterDifficulty = nullptr;
    int maxMonstersInScene = 6;
    float decreaseSpawnTimeBetweenMonsters = 0.05f;
    float minSpawnTime = 1.5f;
    engine::Ref<engine::CanvasGroup> waveText;
    float waveTextFadeTime = 0.4f;
    engine::Ease waveTextFadeInEaseType = engine::Ease::OutQuad;
    engine::Ease waveTextFadeOutEaseType = engine::Ease::InQuad;
    bool waveAnimationFinished = true;
    glm::vec3 FinishPosition{0.0f};
    glm::vec3 spawnPosition{0.0f};
    glm::vec2 spawnPositionXLenght{-1.0f, 1.0f};
    glm::vec2 spawnPositionXShortLenght{-0.5f, 0.5f};
    RoomData* currentRoom = nullptr;
    LevelSettingsData::Mode levelMode = LevelSettingsData::Mode::Adventure;
    bool spawnStopped = false;
    std::vector<engine::Ref<BaseMonster>> monsters;
    int maxSumDifficultyIncrease = 5;
    int startZigZagSpawn = 2;
    // The monster templates by name (a record names its template); the first one
    // stands in for a name the scene does not know.
    std::vector<engine::Prefab> monsterTemplates;

    engine::Transform* FirstMonster() const { return firstMonster_.get(); }

    void Setup(RoomData* roomData, LevelSettingsData::Mode mode);
    void StartSpawn();
    void SpawnEnemy(const MonstersData& monster);
    void MonsterDie();
    void CheckGameWin();
    int ChildCountActive() const;
    void MultipleSelectionShockwave(int monsterAmount);
    void WaveTextAnimation();

  protected:
    void Awake() override;
    void Start() override;

  private:
    engine::Routine SpawnEnemyWaves();
    engine::Routine SpawnEnemyEndless();
    engine::Routine AfterMonsterDeath();
    const engine::Prefab* FindTemplate(const std::string& name) const;
    void RefreshFirstMonster();

    engine::Ref<engine::Transform> firstMonster_;
};

}  // namespace Korvane::Cryptsum

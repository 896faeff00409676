/*
 * Feeds monsters into the battle and decides when it is won. StartSpawn launches one of two
 * coroutines, a finite run through the room's waves or an endless loop on its first wave; both
 * draw records from the difficulty picker and hand them to SpawnEnemy, which reuses an inactive
 * monster or creates one. A monster's death event leads back through MonsterDie to the win check,
 * which is made only once spawnStopped is set. Setup must supply the room before StartSpawn, and
 * both loops leave when GameManager reports the game over.
 */
#include "battle/MonsterSpawner.h"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "battle/BaseMonster.h"
#include "battle/BattleSetup.h"
#include "battle/BattleSounds.h"
#include "battle/GameManager.h"
#include "battle/MonsterDifficulty.h"
#include "battle/ShockwavePool.h"
#include "battle/TimeManager.h"
#include "engine/GameObject.h"
#include "engine/Sequence.h"
#include "engine/Time.h"
#include "engine/Tweens.h"
#include "questions/GameRandom.h"

namespace Korvane::Cryptsum {

void MonsterSpawner::Awake() {
    if (waveText) waveText->setAlpha(0.0f);
    firstMonster_.reset();
    // Waves are recognised by address, so without this reset a replayed room could go on from its
    // old total.
    if (monsterDifficulty) monsterDifficulty->ResetWaveValues();
}

void MonsterSpawner::Start() {
    if (GameManager* manager = GameManager::Instance()) manager->StartLevelCountdownAnimation();
    BattleSounds::PlayMusic(1, false);
}

void MonsterSpawner::Setup(RoomData* roomData, LevelSettingsData::Mode mode) {
    currentRoom = roomData;
    levelMode = mode;
}

void MonsterSpawner::StartSpawn() {
    if (!currentRoom || currentRoom->MonsterWaves.empty() || !monsterDifficulty) {
        spdlog::error("monster spawner: no room with waves to play");
        return;
    }
    if (levelMode == LevelSettingsData::Mode::Adventure)
        StartCoroutine(SpawnEnemyWaves());
    else
        StartCoroutine(SpawnEnemyEndless());
}

const engine::Prefab* MonsterSpawner::FindTemplate(const std::string& name) const {
    for (const auto& prefab : monsterTemplates)
        if (prefab.name == name) return &prefab;
    // An unknown name falls back to the first template, so null means the list is empty.
    return monsterTemplates.empty() ? nullptr : &monsterTemplates.front();
}

int MonsterSpawner::ChildCountActive() const {
    if (!monstersParent) return 0;
    int count = 0;
    for (size_t i = 0; i < monstersParent->childCount(); ++i)
        if (monstersParent->GetChild(i)->gameObject()->activeSelf()) ++count;
    return count;
}

void MonsterSpawner::RefreshFirstMonster() {
    if (monstersParent && ChildCountActive() > 0)
        firstMonster_ = engine::Ref<engine::Transform>(monstersParent->GetChild(0));
    else
        firstMonster_.reset();
}

void MonsterSpawner::SpawnEnemy(const MonstersData& monster) {
    const glm::vec2 range = monster.MonsterAbility == MonstersData::Abilities::ZigZag
                                ? spawnPositionXShortLenght
                                : spawnPositionXLenght;
    const float x = GameRandom::Range(range.x, range.y);
    const glm::vec3 at(x, spawnPosition.y, spawnPosition.z);

    BaseMonster* chosen = nullptr;
    for (auto& pooled : monsters) {
        if (pooled && !pooled->gameObject()->activeSelf()) {
            chosen = pooled.get();
            break;
        }
    }
    if (chosen) {
        chosen->transform()->setPosition(at);
        chosen->Setup(monster, FinishPosition, true);
    } else {
        const engine::Prefab* prefab = FindTemplate(monster.MonsterTemplate);
        if (!prefab) {
            spdlog::error("monster spawner: no monster template \"{}\"", monster.MonsterTemplate);
            return;
        }
        engine::GameObject* object =
            engine::Instantiate(*prefab, at, transform()->rotation(), monstersParent.get());
        chosen = object->GetComponent<BaseMonster>();
        if (!chosen) {
            spdlog::error("monster spawner: template \"{}\" has no monster", prefab->name);
            engine::Destroy(object);
            return;
        }
        monsters.emplace_back(chosen);
        // Subscribed once, at creation: the reuse path relies on this handler staying, and a
        // second one would run MonsterDie twice for each death.
        chosen->OnMonsterDie.Add(this, [this] { MonsterDie(); });
        chosen->Setup(monster, FinishPosition, false);
    }
    // RefreshFirstMonster reads child 0, so a reused monster must give up its old place among the
    // siblings.
    chosen->transform()->SetAsLastSibling();
    ++BattleSetup::Outcome().spawned;
    RefreshFirstMonster();
}

engine::Routine MonsterSpawner::SpawnEnemyWaves() {
    co_await engine::WaitForSeconds(0.5f);
    auto& waves = currentRoom->MonsterWaves;
    for (size_t i = 0; i < waves.size(); ++i) {
        const MonsterWave& wave = waves[i];
        float interval = wave.DelayBetweenMonsters;
        // Starting at the full interval makes the wave's first monster come without a wait.
        float elapsed = interval;
        if (i > 0) WaveTextAnimation();
        bool exhausted = false;
        while (!exhausted) {
            elapsed += engine::Time::deltaTime();
            if (GameManager::IsGameOver) co_return;
            // An empty field shortens the wait: with an interval of 5, if the last monster goes
            // after 2 seconds the next comes about 1 second later, not 3.
            if (ChildCountActive() == 0 && elapsed <= interval) {
                co_await engine::WaitForSeconds(1.0f);
                elapsed = interval;
            }
            if (elapsed >= interval) {
                auto record = monsterDifficulty->ReturnMonsterData(wave, false);
                if (!record)
                    exhausted = true;
                else
                    SpawnEnemy(*record);
                // The test comes before the step, so the interval can end below the minimum: with
                // a minimum of 2 and a step of 0.5, 2.2 becomes 1.7 and then stays.
                if (interval > minSpawnTime) interval -= decreaseSpawnTimeBetweenMonsters;
                elapsed = 0.0f;
            }
            co_await engine::NextFrame{};
        }
        if (i + 1 == waves.size()) {
            if (GameManager* manager = GameManager::Instance()) manager->StartFlashlightSequence();
            // Set before the check: if monsters remain, their deaths repeat the check, and if none
            // do, no later death would trigger it.
            spawnStopped = true;
            CheckGameWin();
            co_return;
        }
        // With fewer than two monsters left the next wave starts without a pause.
        if (ChildCountActive() >= 2)
            co_await engine::WaitForSecondsRealtime(currentRoom->DelayBetweenMonsterWaves);
    }
}

engine::Routine MonsterSpawner::SpawnEnemyEndless() {
    co_await engine::WaitForSeconds(0.5f);
    const MonsterWave& w = currentRoom->MonsterWaves.front();
    float interval = w.DelayBetweenMonsters;
    float elapsed = interval;
    float waveElapsed = 0.0f;
    int difficulty = 0;
    int speedPercent = 0;
    int spawnPercent = 0;
    while (true) {
        elapsed += engine::Time::deltaTime();
        // Unscaled time, so slow motion stretches the gaps between monsters but not the length of
        // a round.
        waveElapsed += engine::Time::unscaledDeltaTime();
        if (GameManager::IsGameOver) co_return;
        if (ChildCountActive() == 0 && elapsed <= interval) {
            co_await engine::WaitForSeconds(1.0f);
            elapsed = interval;
        }
        if (waveElapsed >= currentRoom->DelayBetweenMonsterWaves) {
            while (ChildCountActive() > 0) {
                if (GameManager::IsGameOver) co_return;
                co_await engine::NextFrame{};
            }
            if (difficulty < maxSumDifficultyIncrease) ++difficulty;
            speedPercent += currentRoom->MonsterSpeedIncreasePercentage;
            spawnPercent += currentRoom->SpawnTimeIncreasePercentage;
            // Restarts from the wave's own delay, dropping the steps taken during the round. A
            // delay of 5 at 20 percent is cut by 1 to 4; a cut is applied only if more than one
            // second remains.
            interval = w.DelayBetweenMonsters;
            float cut = interval * static_cast<float>(spawnPercent) / 100.0f;
            if (cut > 0.0f && interval - cut > 1.0f) interval -= cut;
            BattleSounds::PlayNextMusic();
            WaveTextAnimation();
            // Waits for the flag that the banner sequence sets when it completes, so the next
            // round's clock starts after the banner.
            while (!waveAnimationFinished) {
                if (GameManager::IsGameOver) co_return;
                co_await engine::NextFrame{};
            }
            waveElapsed = 0.0f;
        }
        if (elapsed >= interval) {
            // A full field uses up its turn: nothing spawns, yet the timer restarts and the
            // interval can still shrink.
            if (ChildCountActive() < maxMonstersInScene) {
                auto record = monsterDifficulty->ReturnMonsterData(w, true);
                if (record) {
                    int level = std::min(static_cast<int>(record->SumsDifficulty) + difficulty, 9);
                    record->SumsDifficulty = static_cast<MonstersData::SumsLevel>(level);
                    // Percentages add up rather than compound: three rounds of 10 give 30, so
                    // speed 2 becomes 2.6.
                    float extra = record->MoveSpeed * static_cast<float>(speedPercent) / 100.0f;
                    if (extra > 0.0f) record->MoveSpeed += extra;
                    if (!currentRoom->IsTraining && difficulty < startZigZagSpawn)
                        record->MonsterAbility = MonstersData::Abilities::None;
                    SpawnEnemy(*record);
                }
            }
            if (interval > minSpawnTime) interval -= decreaseSpawnTimeBetweenMonsters;
            elapsed = 0.0f;
        }
        co_await engine::NextFrame{};
    }
}

void MonsterSpawner::WaveTextAnimation() {
    waveAnimationFinished = false;
    engine::CanvasGroup* banner = waveText.get();
    engine::Sequence sequence = engine::Tweens::CreateSequence();
    sequence.OnStart([] {
        if (GameManager* manager = GameManager::Instance()) manager->EnableTimer(false);
    });
    if (banner) {
        auto get = [banner] { return banner->alpha(); };
        auto set = [banner](float a) { banner->setAlpha(a); };
        sequence.Append(engine::Tweens::To<float>(get, set, 1.0f, waveTextFadeTime)
                            .SetEase(waveTextFadeInEaseType));
        sequence.AppendInterval(1.0f);
        sequence.Append(engine::Tweens::To<float>(get, set, 0.0f, waveTextFadeTime)
                            .SetEase(waveTextFadeOutEaseType));
    } else {
        // Lasts as long as the two fades and the pause would; the endless loop needs the sequence
        // to complete even with no banner.
        sequence.AppendInterval(2.0f * waveTextFadeTime + 1.0f);
    }
    sequence.OnComplete([this] {
        waveAnimationFinished = true;
        // The timer is not turned back on if the game ended while the banner was showing.
        if (!GameManager::IsGameOver)
            if (GameManager* manager = GameManager::Instance()) manager->EnableTimer(true);
    });
    sequence.SetLink(gameObject());
    if (TimeManager* time = TimeManager::Instance()) time->StartSlowMotion();
}

void MonsterSpawner::MonsterDie() {
    StartCoroutine(AfterMonsterDeath());
}

engine::Routine MonsterSpawner::AfterMonsterDeath() {
    co_await engine::WaitForSeconds(0.5f);
    RefreshFirstMonster();
    // An empty field between waves is no win, so deaths lead to the check only after the last
    // spawn.
    if (spawnStopped) CheckGameWin();
}

void MonsterSpawner::CheckGameWin() {
    if (ChildCountActive() == 0)
        if (GameManager* manager = GameManager::Instance()) manager->GameWin();
}

void MonsterSpawner::MultipleSelectionShockwave(int monsterAmount) {
    // The shockwave at the finish needs at least two monsters; the loop below tells every active
    // one whatever the amount.
    if (monsterAmount > 1)
        if (ShockwavePool* pool = ShockwavePool::Instance())
            pool->InstantiateShockwave(FinishPosition, false);
    for (auto& monster : monsters)
        if (monster && monster->gameObject()->activeSelf())
            monster->MultipleSelectionShockwave(monsterAmount, spawnPosition.z, FinishPosition.z);
}

}  // namespace Korvane::Cryptsum

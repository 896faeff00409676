// The spawner in the real scene: wave order in Adventure, rising difficulty in Survival.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "BattleSceneFixture.h"
#include "battle/BattleBot.h"
#include "battle/MonsterDifficulty.h"
#include "battle/MonsterSpawner.h"

namespace Korvane::Cryptsum::testing {
namespace {

using Mode = LevelSettingsData::Mode;
using SumsType = MonstersData::SumsType;
using SumsLevel = MonstersData::SumsLevel;
using Abilities = MonstersData::Abilities;

// The log knows a monster by its address, so all four must stay alive until the spawner stops: a
// beaten one could come back as the same object and would go unlogged.
TEST_F(BattleSceneTest, AdventureWavesSpawnInOrderAndTheFirstMonsterOfAWaveComesAtOnce) {
    room_.MonsterWaves = {Wave(Kind(1, SumsType::Subtraction), 2, 3.0f),
                          Wave(Kind(1, SumsType::Multiplication), 1, 3.0f),
                          Wave(Kind(1, SumsType::Division), 1, 3.0f)};
    room_.DelayBetweenMonsterWaves = 0.0f;
    MonsterDifficulty::Shared().moveSpeed = 0.2f;  // nobody reaches the finish meanwhile
    StartBattle();
    std::vector<SumsType> order;
    std::vector<double> at;
    std::set<const BaseMonster*> seen;
    auto* spawner = engine::FindObjectOfType<MonsterSpawner>();
    // The condition also does the logging, so a spawn is timed at the check that first sees it.
    ASSERT_TRUE(StepUntil(
        [&] {
            for (BaseMonster* m : Monsters())
                if (seen.insert(m).second) {
                    order.push_back(m->sumType);
                    at.push_back(harness_.driver().secondsStepped());
                }
            return spawner->spawnStopped;
        },
        60 * 20))
        << order.size() << " spawned, t=" << harness_.driver().secondsStepped();
    EXPECT_EQ(order, (std::vector<SumsType>{SumsType::Subtraction, SumsType::Subtraction,
                                            SumsType::Multiplication, SumsType::Division}));
    EXPECT_EQ(BattleSetup::Outcome().spawned, 4);
    // Both monsters belong to the first wave, whose interval is 3 s; the 0.1 s leaves room for
    // whole frame steps.
    EXPECT_NEAR(at[1] - at[0], 3.0, 0.1) << "the wave's pace";
    EXPECT_FALSE(outcome().finished) << "won only once every monster is gone";
}

// The bot beats monsters while the test samples new spawns. The question level serves as the clock
// for the waves, starting at 0 for Level1. The room asks for zig-zag all along, so None at levels
// 0 and 1 shows that it is held back.
TEST_F(BattleSceneTest, SurvivalRaisesTheQuestionLevelEachWaveAndAllowsZigZagFromTheSecond) {
    room_.MonsterWaves = {
        Wave(Kind(1, SumsType::Sum, SumsLevel::Level1, Abilities::ZigZag), 1, 1.5f)};
    room_.DelayBetweenMonsterWaves = 4.0f;
    room_.MonsterSpeedIncreasePercentage = 10;
    MonsterDifficulty::Shared().moveSpeed = 0.5f;
    StartBattle(Mode::Survival);

    // Record each monster life as it is set up, by level and ability.
    std::map<const BaseMonster*, int> lives;
    std::vector<std::pair<int, Abilities>> spawned;
    std::vector<float> speeds;
    int lastSpawned = 0;
    BattleBot bot(harness_.driver(), BattleBot::Options{0.2, 0.0, 4, 1});
    for (int step = 0; step < 400 && spawned.size() < 14 && !GameManager::IsGameOver; ++step) {
        bot.Play(0.25);
        if (BattleSetup::Outcome().spawned != lastSpawned) {
            lastSpawned = BattleSetup::Outcome().spawned;
            // Beaten monsters are pooled, so an address alone cannot tell a new life from an old
            // one. The map keeps the spawn count at which an object was last logged: one logged at
            // count 3 and back at count 7 is logged again. Monsters at z 9 or less are passed
            // over.
            for (BaseMonster* m : Monsters())
                if (m->transform()->position().z > 9.0f && lives[m] != lastSpawned) {
                    lives[m] = lastSpawned;
                    spawned.emplace_back(static_cast<int>(m->sumLevel), m->ability);
                    speeds.push_back(m->moveSpeed);
                }
        }
    }
    // The loop also stops on a lost game, so this comes first; otherwise a beaten bot would show
    // up only as too few spawns.
    ASSERT_FALSE(GameManager::IsGameOver) << "the bot should survive these waves";
    ASSERT_GE(spawned.size(), 8u);
    int previous = 0;
    bool sawZigZag = false;
    for (auto [level, ability] : spawned) {
        EXPECT_GE(level, previous) << "levels never fall";
        EXPECT_LE(level, 5) << "Level1 + at most 5";
        if (level < 2) {
            EXPECT_EQ(ability, Abilities::None) << "no zig-zag before the second wave";
        }
        sawZigZag = sawZigZag || ability == Abilities::ZigZag;
        previous = level;
    }
    EXPECT_EQ(spawned.front().first, 0);
    EXPECT_GE(previous, 2) << "several waves went by";
    EXPECT_TRUE(sawZigZag);
    EXPECT_GT(speeds.back(), speeds.front()) << "speed rises by the room's percentage";
}

// Only the flag differs between the two battles, and the first monster decides: training keeps the
// room's zig-zag from the start, Survival replaces it with None.
TEST_F(BattleSceneTest, SurvivalHoldsZigZagBackInTheFirstWavesExceptInTraining) {
    for (bool training : {false, true}) {
        SCOPED_TRACE(training ? "training room" : "Survival room");
        room_.MonsterWaves = {
            Wave(Kind(1, SumsType::Sum, SumsLevel::Level1, Abilities::ZigZag), 1, 1.0f)};
        room_.IsTraining = training;
        StartBattle(Mode::Survival);
        BaseMonster* m = WaitForMonsters(1).front();
        EXPECT_EQ(m->ability, training ? Abilities::ZigZag : Abilities::None);
    }
}

// Starts one step under the top, so Level9 gives way to Level10 and later waves must stay there.
TEST_F(BattleSceneTest, SurvivalQuestionLevelsStopAtLevel10) {
    room_.MonsterWaves = {Wave(Kind(1, SumsType::Sum, SumsLevel::Level9), 1, 1.0f)};
    room_.DelayBetweenMonsterWaves = 2.5f;
    MonsterDifficulty::Shared().moveSpeed = 0.5f;
    StartBattle(Mode::Survival);
    std::vector<int> levels;
    int lastSpawned = 0;
    BattleBot bot(harness_.driver(), BattleBot::Options{0.1, 0.0, 4, 1});
    for (int step = 0; step < 400 && levels.size() < 10 && !GameManager::IsGameOver; ++step) {
        bot.Play(0.25);
        // Without a new spawn nothing is logged, so a monster beyond z 9 is not added again on
        // every turn.
        if (outcome().spawned == lastSpawned) continue;
        lastSpawned = outcome().spawned;
        for (BaseMonster* m : Monsters())
            if (m->transform()->position().z > 9.0f)
                levels.push_back(static_cast<int>(m->sumLevel));
    }
    ASSERT_FALSE(GameManager::IsGameOver);
    ASSERT_GE(levels.size(), 8u) << "three waves: the third would pass the top level";
    EXPECT_EQ(levels.front(), static_cast<int>(SumsLevel::Level9));
    for (int level : levels) EXPECT_LE(level, static_cast<int>(SumsLevel::Level10));
    EXPECT_EQ(levels.back(), static_cast<int>(SumsLevel::Level10)) << "reached the top level";
}

}  // namespace
}  // namespace Korvane::Cryptsum::testing

namespace Korvane::Cryptsum::testing {
namespace {

// The interval of 8 s gives the first monster time to sway for 90 frames, die and lie unused for
// 30 more before the second is due. By then its object is free, so the spawner can take it again
// instead of making another.
TEST_F(BattleSceneTest, ZigZagMonstersSwayInTheirLaneAndPooledObjectsComeBackForANewLife) {
    MonsterWave wave = Wave(Kind(1, SumsType::Sum, SumsLevel::Level1, Abilities::ZigZag), 2, 8.0f);
    // The total goes 0, 3, 6, and the draw after 6 is refused.
    wave.WaveTotalMonsterDifficulty = 5.0f;  // a zig-zag monster of life 1 weighs 3: two of them
    room_.MonsterWaves = {wave};
    StartBattle();
    BaseMonster* m = WaitForMonsters(1).front();
    const float lane = m->currentPositionX;
    // Taken without its sign, as the sway reaches equally far to both sides of the lane.
    const float offset = std::abs(m->zigzagOffset);
    float low = lane, high = lane;
    for (int i = 0; i < 90; ++i) {
        harness_.StepFrames(1);
        low = std::min(low, m->transform()->position().x);
        high = std::max(high, m->transform()->position().x);
    }
    EXPECT_NEAR(low, lane - offset, 0.05f);
    EXPECT_NEAR(high, lane + offset, 0.05f);

    TapMonster(*m);
    Answer(*m);
    ASSERT_TRUE(StepUntil([&] { return !m->gameObject()->activeSelf(); }, 300));
    const float sway = m->transform()->position().x;
    harness_.StepFrames(30);
    EXPECT_EQ(m->transform()->position().x, sway) << "the sway stopped at defeat";

    // The next monster of the wave is the same object, set up for a new life.
    auto* spawner = engine::FindObjectOfType<MonsterSpawner>();
    ASSERT_TRUE(StepUntil([&] { return m->gameObject()->activeSelf(); }, 300));
    // One object for two monsters shows the reuse; the checks after it catch state left from the
    // first life, such as a second shield in the list.
    EXPECT_EQ(spawner->monsters.size(), 1u);
    EXPECT_FALSE(m->defeated);
    EXPECT_EQ(m->gameObject()->layer(), BaseMonster::kMonsterLayer);
    EXPECT_EQ(std::abs(m->zigzagOffset), offset);
    EXPECT_EQ(m->shieldsList.size(), 1u);
    TapMonster(*m);
    Answer(*m);
    ASSERT_TRUE(StepUntil([&] { return outcome().finished; }, 300));
    // Two deaths of one object count as two, so a death is reported per life, not per object.
    EXPECT_EQ(outcome().killed, 2) << "each death reported once";
    EXPECT_TRUE(outcome().won);
}

}  // namespace
}  // namespace Korvane::Cryptsum::testing

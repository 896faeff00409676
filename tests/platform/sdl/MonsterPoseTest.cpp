// The pose a monster's figure is drawn in is set by the monster itself, at the
// moments its state changes, in the real battle scene.
#include "BattleSceneFixture.h"
#include "engine/DrawRoles.h"

namespace Korvane::Cryptsum::testing {
namespace {

using engine::FigurePose;

FigurePose PoseOf(const BaseMonster* m) {
    return m->meshRenderer->figurePose();
}

TEST_F(BattleSceneTest, AHitThrowsTheMonsterBackThenItWalksOnAndTheLastHitDefeatsIt) {
    room_.MonsterWaves = {Wave(Kind(2), 1)};
    StartBattle();
    BaseMonster* m = WaitForMonsters(1).front();
    EXPECT_EQ(PoseOf(m), FigurePose::Walk);

    TapMonster(*m);
    Answer(*m);
    EXPECT_EQ(PoseOf(m), FigurePose::Knockback);
    ASSERT_TRUE(StepUntil([&] { return PoseOf(m) == FigurePose::Walk; }, 60));

    TapMonster(*m);
    Answer(*m);
    EXPECT_EQ(PoseOf(m), FigurePose::Knockback);
    ASSERT_TRUE(StepUntil([&] { return PoseOf(m) == FigurePose::Defeated; }, 60));
    // It stays down through the dissolve.
    ASSERT_TRUE(StepUntil([&] { return !m->gameObject()->activeSelf(); }, 300));
    EXPECT_EQ(PoseOf(m), FigurePose::Defeated);
}

// A monster the pool hands out again walks from its first frame, whatever pose
// it was put away in.
TEST_F(BattleSceneTest, AMonsterResetForThePoolWalks) {
    room_.MonsterWaves = {Wave(Kind(1), 1)};
    StartBattle();
    BaseMonster* m = WaitForMonsters(1).front();
    TapMonster(*m);
    Answer(*m);
    ASSERT_TRUE(StepUntil([&] { return !m->gameObject()->activeSelf(); }, 600));
    ASSERT_EQ(PoseOf(m), FigurePose::Defeated);
    MonstersData again;
    again.Life = 1;
    m->Setup(again, m->finishTarget, /*resetMonster=*/true);
    EXPECT_EQ(PoseOf(m), FigurePose::Walk);
}

TEST_F(BattleSceneTest, TheMonsterThatReachesThePlayerAttacksAndTheOthersCelebrate) {
    room_.MonsterWaves = {Wave(Kind(5), 2, 2.0f)};
    StartBattle();
    std::vector<BaseMonster*> monsters = WaitForMonsters(2);
    ASSERT_TRUE(StepUntil([&] { return GameManager::IsGameOver; }, 6000));
    harness_.StepFrames(2);
    // The attacker is the one nearer the player.
    auto Z = [](const BaseMonster* m) { return m->transform()->position().z; };
    const bool firstAttacks = Z(monsters[0]) < Z(monsters[1]);
    EXPECT_EQ(PoseOf(monsters[firstAttacks ? 0 : 1]), FigurePose::Attack);
    EXPECT_EQ(PoseOf(monsters[firstAttacks ? 1 : 0]), FigurePose::Victory);
}

}  // namespace
}  // namespace Korvane::Cryptsum::testing

// The danger tint in the real battle scene: it follows the monsters still
// fighting and is gone as soon as the last of them is beaten.
#include "BattleSceneFixture.h"
#include "battle/GameScreenFeedback.h"
#include "engine/Image.h"

namespace Korvane::Cryptsum::testing {
namespace {

float TintAlpha() {
    return GameScreenFeedback::Instance()->screenFeedback->color().a;
}

TEST_F(BattleSceneTest, TheDangerTintEndsWithTheLastMonsterInsteadOfLingeringOverItsDeath) {
    room_.MonsterWaves = {Wave(Kind(1), 1)};
    StartBattle();
    BaseMonster* m = WaitForMonsters(1).front();
    ASSERT_TRUE(StepUntil([] { return TintAlpha() > 0.2f; }, 3000)) << "the danger shows";

    while (!m->defeated) {
        TapMonster(*m);
        Answer(*m);
    }
    // The answer's flash plays out (0.4 s), then nothing is left to warn of,
    // while the monster still dissolves.
    ASSERT_TRUE(StepUntil([] { return TintAlpha() == 0.0f; }, 30));
    ASSERT_TRUE(m->gameObject()->activeInHierarchy()) << "checked during the death sequence";
    for (int frame = 0; frame < 150; ++frame) {
        harness_.StepFrames(1);
        ASSERT_EQ(TintAlpha(), 0.0f) << "frame " << frame;
    }
}

}  // namespace
}  // namespace Korvane::Cryptsum::testing

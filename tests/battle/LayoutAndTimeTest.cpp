// The scene's sizes on the default window, and the time manager's slow motion chain.
#include <cmath>

#include "BattleSceneFixture.h"
#include "battle/BattleBot.h"
#include "battle/BattleKeyboard.h"
#include "battle/TimeManager.h"
#include "engine/Camera.h"
#include "engine/RectTransform.h"
#include "engine/Time.h"
#include "scenes/GameScene.h"

namespace Korvane::Cryptsum::testing {
namespace {

// The screen size goes to the harness when the fixture is constructed, so another window size
// needs a fixture of its own.
class DefaultWindowTest : public BattleSceneTest {
  protected:
    DefaultWindowTest() : BattleSceneTest({450.0f, 800.0f}) {}
};

TEST_F(DefaultWindowTest, KeysAndMonstersAreAtLeast48PixelsAcross) {
    room_.MonsterWaves = {Wave(Kind(1), 1)};
    StartBattle();
    auto* keyboard = engine::FindObjectOfType<BattleKeyboard>();
    // The range covers eleven keys: the digits 0 to 9 and the key numbered -1.
    for (std::int32_t k = -1; k <= 9; ++k) {
        engine::Rect r = keyboard->Key(k)->GetComponent<engine::RectTransform>()->screenRect();
        EXPECT_GE(r.width, 48.0f) << k;
        EXPECT_GE(r.height, 48.0f) << k;
    }
    BaseMonster* m = WaitForMonsters(1).front();
    // The spawn point is the farthest a monster stands from the player, so it looks smallest
    // there; the width check means little at any nearer depth.
    ASSERT_FLOAT_EQ(m->transform()->position().z, GameScene::kSpawnZ);
    engine::Camera* camera = engine::Camera::main();
    glm::vec3 p = m->transform()->position();
    // The two points lie 0.6 to either side at height 1, so the box is 1.2 units wide before
    // projection.
    float left = camera->WorldToScreenPoint(p + glm::vec3(-0.6f, 1.0f, 0.0f)).x;
    float right = camera->WorldToScreenPoint(p + glm::vec3(0.6f, 1.0f, 0.0f)).x;
    EXPECT_GE(right - left, 48.0f) << "pick box across at the spawn point";
    EXPECT_TRUE(BattleBot::TapPoint(*m).has_value()) << "visible and not under the interface";
}

TEST_F(BattleSceneTest, ChainedSlowMotionsGetShallowerAndTheFourthEndsAtNormalSpeed) {
    room_.MonsterWaves = {Wave(Kind(1), 1)};
    StartBattle();
    TimeManager* time = TimeManager::Instance();
    time->StartSlowMotion();
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.1f);
    StepSeconds(0.9);  // recovering at 1 / 2 per second
    // Starting at 0.1 and gaining 0.5 per second for 0.9 s gives 0.1 + 0.45 = 0.55.
    EXPECT_NEAR(engine::Time::timeScale(), 0.55f, 0.02f);
    // The scale is still below 1 here, so this call counts as the second in the chain and not as a
    // new start.
    time->StartSlowMotion();
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.15f);
    EXPECT_FLOAT_EQ(time->slowmotionTime, 1.5f);
    time->StartSlowMotion();
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.2f);
    time->StartSlowMotion();
    // The fourth call overshoots to 2.0 for an instant, and the next frame brings the scale down
    // to normal speed.
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 2.0f);
    harness_.StepFrames(1);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
    // Back at normal speed, the next banner starts afresh.
    time->StartSlowMotion();
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.1f);
    EXPECT_FLOAT_EQ(time->slowmotionTime, 2.0f);
    // While sudden death runs (or the tutorial holds the game) banners do not slow it.
    StepSeconds(2.0);
    time->EnableSlowmotion = false;
    time->StartSlowMotion();
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
}

}  // namespace
}  // namespace Korvane::Cryptsum::testing

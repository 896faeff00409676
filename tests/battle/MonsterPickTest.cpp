// Picking a monster by tapping where it is drawn, with monsters side by side and
// one behind another: the monster under the pointer is the one picked.
#include <glm/geometric.hpp>

#include "BattleSceneFixture.h"
#include "battle/BattleBot.h"
#include "battle/MonsterSilhouette.h"
#include "engine/Camera.h"

namespace Korvane::Cryptsum::testing {
namespace {

// The horizontal direction from a monster toward the camera and the figure's
// right, as the figure is drawn turned to the camera.
struct Facing {
    glm::vec3 toCamera, right;
};

Facing FacingOf(const BaseMonster& m) {
    glm::vec3 toCamera =
        engine::Camera::main()->transform()->position() - m.transform()->position();
    toCamera.y = 0.0f;
    toCamera = glm::normalize(toCamera);
    return {toCamera, glm::cross(toCamera, glm::vec3(0.0f, 1.0f, 0.0f))};
}

// The screen point showing the figure-space point (x right, y up from the feet).
glm::vec2 ScreenOf(const BaseMonster& m, float x, float y) {
    const float scale = m.transform()->lossyScale().y;
    const glm::vec3 world = m.transform()->position() + FacingOf(m).right * (x * scale) +
                            glm::vec3(0.0f, y * scale, 0.0f);
    const glm::vec3 p = engine::Camera::main()->WorldToScreenPoint(world);
    return {p.x, p.y};
}

class MonsterPickTest : public BattleSceneTest {
  protected:
    // Two monsters standing still where the test puts them: `b` at `a`'s place
    // moved `across` to a's right and `back` away from the camera.
    void Place(float across, float back) {
        room_.MonsterWaves = {Wave(Kind(2), 2, 0.3f)};
        StartBattle();
        auto monsters = WaitForMonsters(2);
        a_ = monsters[0];
        b_ = monsters[1];
        for (BaseMonster* m : monsters) m->walking = false;
        glm::vec3 spot = a_->transform()->position();
        spot.x = 0.0f;
        a_->transform()->setPosition(spot);
        const Facing facing = FacingOf(*a_);
        b_->transform()->setPosition(spot + facing.right * across - facing.toCamera * back);
    }
    void TapAt(glm::vec2 point) { harness_.Tap(point); }
    bool Selected(const BaseMonster* m) const {
        for (const auto& picked : manager().multipleMonstersList)
            if (picked.get() == m) return true;
        return false;
    }

    BaseMonster* a_ = nullptr;
    BaseMonster* b_ = nullptr;
};

TEST_F(MonsterPickTest, SideBySideEachTapPicksTheMonsterDrawnThereAndTheGapPicksNothing) {
    Place(0.9f, 0.0f);
    TapAt(ScreenOf(*a_, 0.0f, 1.2f));
    ASSERT_TRUE(Selected(a_));
    // The near edge of b's trunk below the arms, inside the reach of a box as wide as a's arms.
    TapAt(ScreenOf(*b_, -0.33f, 1.0f));
    EXPECT_TRUE(Selected(b_));
    EXPECT_TRUE(Selected(a_)) << "a tap on the second kept the first";

    // Floor between the two figures, under their arms.
    for (float y : {0.3f, 0.7f}) {
        TapAt(ScreenOf(*a_, 0.45f, y));
        EXPECT_TRUE(Selected(a_)) << "y " << y;
        EXPECT_TRUE(Selected(b_)) << "y " << y;
    }

    TapAt(ScreenOf(*a_, 0.0f, 1.2f));
    EXPECT_FALSE(Selected(a_)) << "a tap on the first toggles it";
    EXPECT_TRUE(Selected(b_));
}

TEST_F(MonsterPickTest, OneBehindAnotherTheVisibleRearFigureAndTheFrontFigureArePickedApart) {
    Place(0.7f, 1.5f);
    TapAt(ScreenOf(*a_, 0.0f, 1.2f));
    ASSERT_TRUE(Selected(a_));
    // The rear monster's side showing past the front one's hip.
    TapAt(ScreenOf(*b_, -0.1f, 0.9f));
    EXPECT_TRUE(Selected(b_)) << "the rear figure showing beside the front one";
    EXPECT_TRUE(Selected(a_));

    // Where both figures are drawn, the front one is picked.
    TapAt(ScreenOf(*a_, 0.1f, 1.3f));
    EXPECT_FALSE(Selected(a_));
    EXPECT_TRUE(Selected(b_));

    // The bot still finds a point for each.
    EXPECT_TRUE(BattleBot::TapPoint(*a_).has_value());
    EXPECT_TRUE(BattleBot::TapPoint(*b_).has_value());
}

// A monster's size follows its kind and its pick follows the figure: one of
// three questions stands taller than one of one, a tap on its crown picks it,
// a tap as high over the small one picks nothing, and it keeps its size and
// crown as its questions break.
TEST_F(MonsterPickTest, AStrongMonsterStandsTallerAndATapOnItsCrownPicksIt) {
    room_.MonsterWaves = {Wave(Kind(1), 1, 0.3f), Wave(Kind(3), 1, 0.3f)};
    StartBattle();
    auto monsters = WaitForMonsters(2, 3000);
    BaseMonster* weak = monsters[0];
    BaseMonster* strong = monsters[1];
    ASSERT_EQ(weak->monsterLife, 1);
    ASSERT_EQ(strong->monsterLife, 3);
    harness_.StepFrames(1);
    const float weakScale = weak->transform()->lossyScale().y;
    const float strongScale = strong->transform()->lossyScale().y;
    EXPECT_GT(strongScale, weakScale * 1.2f);
    auto crowned = [](const BaseMonster* m) {
        return m->meshRenderer->sharedMaterial()->GetFloat("_Crown") > 0.5f;
    };
    EXPECT_TRUE(crowned(strong));
    EXPECT_FALSE(crowned(weak));

    for (BaseMonster* m : monsters) m->walking = false;
    glm::vec3 spot = weak->transform()->position();
    spot.x = -1.2f;
    weak->transform()->setPosition(spot);
    spot.x = 1.2f;
    strong->transform()->setPosition(spot);
    harness_.StepFrames(1);

    // The crown's middle point, over the head.
    TapAt(ScreenOf(*strong, 0.0f, 2.1f));
    EXPECT_TRUE(Selected(strong));
    TapAt(ScreenOf(*weak, 0.0f, 2.1f * strongScale / weakScale));
    EXPECT_FALSE(Selected(weak));

    Answer(*strong);
    ASSERT_TRUE(StepUntil([&] { return strong->monsterLife == 2; }, 120));
    harness_.StepFrames(2);
    EXPECT_FLOAT_EQ(strong->transform()->lossyScale().y, strongScale);
    EXPECT_TRUE(crowned(strong));
}

}  // namespace
}  // namespace Korvane::Cryptsum::testing

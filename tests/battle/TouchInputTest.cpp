// Touch through the window's real event path: finger events pushed into SDL's
// queue, read back with SDL_PollEvent and queued on the engine by the window's
// own translation, then played by the real scenes.
#include <SDL.h>

#include <gtest/gtest.h>

#include "BattleSceneFixture.h"
#include "battle/BattleBot.h"
#include "battle/BattleKeyboard.h"
#include "battle/Shield.h"
#include "battle/UIShield.h"
#include "battle/UISum.h"
#include "content/AssetPaths.h"
#include "content/GameData.h"
#include "engine/Button.h"
#include "engine/RectTransform.h"
#include "engine/ScrollRect.h"
#include "levels/LevelManager.h"
#include "platform/sdl/InputEvents.h"
#include "scenes/RoomMenuScene.h"
#include "services/presentation/DanceMummyButton.h"
#include "support/SdlEventFeed.h"

namespace Korvane::Cryptsum::testing {

namespace {

// Pushes finger events as a touch screen would and hands them to the engine
// exactly as the window's event loop does.
class Fingers {
  public:
    explicit Fingers(engine::testing::SceneHarness& harness) : harness_(harness) {
        EXPECT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    }
    ~Fingers() { SDL_QuitSubSystem(SDL_INIT_EVENTS); }

    // `point` in engine screen pixels (origin bottom-left).
    void Down(int finger, glm::vec2 point) { Push(SDL_FINGERDOWN, finger, point); }
    void Move(int finger, glm::vec2 point) { Push(SDL_FINGERMOTION, finger, point); }
    void Up(int finger, glm::vec2 point) { Push(SDL_FINGERUP, finger, point); }
    void Tap(int finger, glm::vec2 point) {
        Down(finger, point);
        Up(finger, point);
    }

  private:
    void Push(Uint32 type, int finger, glm::vec2 point) {
        const glm::vec2 size = harness_.engine().screenSize();
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = finger;
        e.tfinger.x = point.x / size.x;
        e.tfinger.y = 1.0f - point.y / size.y;
        e.tfinger.pressure = 1.0f;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        engine::testing::DeliverSdlEvents(harness_);
    }

    engine::testing::SceneHarness& harness_;
};

// The monsters in the question list, in the order they were picked.
std::vector<const BaseMonster*> Picked() {
    std::vector<const BaseMonster*> picked;
    for (const auto& entry : UIShield::Instance()->multipleSumList)
        if (entry && entry->monster()) picked.push_back(entry->monster());
    return picked;
}

glm::vec2 TapPointOf(const BaseMonster& monster) {
    const auto point = BattleBot::TapPoint(monster);
    EXPECT_TRUE(point.has_value()) << "monster not tappable";
    return point.value_or(glm::vec2(0.0f));
}

}  // namespace

// A finger picks the monster under it and types on the on-screen keys; a second
// finger put down while the first is still down picks nothing, and the next
// single finger picks again.
TEST_F(BattleSceneTest, FingersPickMonstersAndPressKeysThroughTheWindowsEventPath) {
    room_.MonsterWaves = {Wave(Kind(2), 2, 0.6f)};
    StartBattle();
    auto monsters = WaitForMonsters(2);
    ASSERT_EQ(monsters.size(), 2u);
    BaseMonster* a = monsters[0];
    BaseMonster* b = monsters[1];
    Fingers fingers(harness_);

    fingers.Tap(3, TapPointOf(*a));
    EXPECT_EQ(Picked(), (std::vector<const BaseMonster*>{a}));

    // A second finger lands on B while the first rests on the screen.
    fingers.Down(3, {5.0f, 5.0f});
    fingers.Tap(4, TapPointOf(*b));
    fingers.Up(3, {5.0f, 5.0f});
    EXPECT_EQ(Picked(), (std::vector<const BaseMonster*>{a}));

    // Alone again, a finger picks B.
    fingers.Tap(7, TapPointOf(*b));
    EXPECT_EQ(Picked(), (std::vector<const BaseMonster*>{a, b}));

    // The keys answer to a finger too: typing A's answer, then B's, breaks a
    // shield of each.
    auto* keyboard = engine::FindObjectOfType<BattleKeyboard>();
    ASSERT_NE(keyboard, nullptr);
    const std::int32_t lifeA = a->monsterLife, lifeB = b->monsterLife;
    for (BaseMonster* m : {a, b}) {
        for (char digit : std::to_string(m->currentShield()->CurrentValue())) {
            engine::Button* key = keyboard->Key(digit - '0');
            ASSERT_NE(key, nullptr);
            fingers.Tap(1, BattleBot::ScreenCenter(*key->GetComponent<engine::RectTransform>()));
        }
    }
    harness_.StepFrames(2);
    EXPECT_EQ(a->monsterLife, lifeA - 1) << "typing by touch broke no shield of A";
    EXPECT_EQ(b->monsterLife, lifeB - 1) << "typing by touch broke no shield of B";
}

// A finger dragged up a long list scrolls it.
TEST(TouchInput, AFingerDragScrollsTheLevelList) {
    if (!GameData::Shared()) {
        ASSERT_TRUE(GameData::LoadShared(AssetPaths::AssetsDirectory()));
    }
    engine::testing::SceneHarness harness(1.0 / 60.0, {450.0f, 800.0f});
    DanceMummyButton::gameStarted = true;  // the menu on its buttons
    harness.Load(LevelManager::kMenuScene, RoomMenuScene::Build);
    harness.StepFrames(2);
    engine::ScrollRect* list = nullptr;
    for (engine::ScrollRect* scroll : engine::FindObjectsOfType<engine::ScrollRect>()) {
        if (scroll->isActiveAndEnabled()) list = scroll;
    }
    ASSERT_NE(list, nullptr);
    const engine::Rect view = list->GetComponent<engine::RectTransform>()->screenRect();
    const float before = list->content()->anchoredPosition().y;

    Fingers fingers(harness);
    const glm::vec2 from{view.center().x, view.yMin() + 30.0f};
    fingers.Down(2, from);
    for (int i = 1; i <= 10; ++i) fingers.Move(2, from + glm::vec2(0.0f, 30.0f * float(i)));
    fingers.Up(2, from + glm::vec2(0.0f, 300.0f));
    EXPECT_GT(list->content()->anchoredPosition().y, before + 100.0f);
}

}  // namespace Korvane::Cryptsum::testing

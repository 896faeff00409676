// A room played with the keyboard alone, through the window's real event path:
// key events pushed into SDL's queue, read back and queued on the engine by the
// window's own translation, then played by the real battle scene.
#include <SDL.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BattleSceneFixture.h"
#include "battle/Shield.h"
#include "battle/TargetCursor.h"
#include "battle/UIShield.h"
#include "battle/UISum.h"
#include "engine/FocusNavigator.h"
#include "engine/RectTransform.h"
#include "engine/Selectable.h"
#include "platform/sdl/InputEvents.h"
#include "support/SdlEventFeed.h"

namespace Korvane::Cryptsum::testing {

namespace {

class Keys {
  public:
    explicit Keys(engine::testing::SceneHarness& harness) : harness_(harness) {
        EXPECT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    }
    ~Keys() { SDL_QuitSubSystem(SDL_INIT_EVENTS); }

    void Down(SDL_Keycode key) { Push(SDL_KEYDOWN, key); }
    void Up(SDL_Keycode key) { Push(SDL_KEYUP, key); }
    void Press(SDL_Keycode key) {
        Down(key);
        Up(key);
    }
    void ShiftTab() {
        Down(SDLK_LSHIFT);
        Press(SDLK_TAB);
        Up(SDLK_LSHIFT);
    }
    void Type(std::int32_t number) {
        for (char digit : std::to_string(number)) Press(SDLK_0 + (digit - '0'));
    }

  private:
    void Push(Uint32 type, SDL_Keycode key) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = key;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        engine::testing::DeliverSdlEvents(harness_);
    }

    engine::testing::SceneHarness& harness_;
};

std::vector<const BaseMonster*> Picked() {
    std::vector<const BaseMonster*> picked;
    for (const auto& entry : UIShield::Instance()->multipleSumList)
        if (entry && entry->monster()) picked.push_back(entry->monster());
    return picked;
}

}  // namespace

// Tab walks the cursor from the nearest monster outwards (Shift+Tab back), Space
// picks and drops through the same rules as a tap (no picking once typing has
// locked the selection), the digits answer, and the room is won without a tap.
TEST_F(BattleSceneTest, AKeyboardAloneMovesTheCursorPicksMonstersAndWinsTheRoom) {
    room_.MonsterWaves = {Wave(Kind(1), 2, 0.6f)};
    StartBattle();
    ASSERT_EQ(WaitForMonsters(2).size(), 2u);
    auto* cursor = engine::FindObjectOfType<TargetCursor>();
    ASSERT_NE(cursor, nullptr);
    Keys keys(harness_);

    EXPECT_EQ(cursor->Target(), nullptr);
    EXPECT_FALSE(cursor->Brackets()->gameObject()->activeSelf());
    keys.Press(SDLK_TAB);
    std::vector<BaseMonster*> order = TargetCursor::LivingMonsters();
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(cursor->Target(), order[0]) << "the cursor starts on the nearest monster";
    EXPECT_TRUE(cursor->Brackets()->gameObject()->activeSelf());
    keys.Press(SDLK_TAB);
    EXPECT_EQ(cursor->Target(), order[1]);
    keys.ShiftTab();
    EXPECT_EQ(cursor->Target(), order[0]);

    // Space picks and drops; Enter picks again.
    BaseMonster* first = order[0];
    BaseMonster* second = order[1];
    keys.Press(SDLK_SPACE);
    EXPECT_EQ(Picked(), (std::vector<const BaseMonster*>{first}));
    keys.Press(SDLK_SPACE);
    EXPECT_TRUE(Picked().empty()) << "a second pick drops it, as a second tap does";
    keys.Press(SDLK_RETURN);
    EXPECT_EQ(Picked(), (std::vector<const BaseMonster*>{first}));
    EXPECT_FALSE(engine::FocusNavigator::ShowsFocus())
        << "the battle keeps these keys from the interface's focus";

    // Typing locks the selection: the other monster can no longer be picked.
    first->currentShield()->currentValue = 12;
    keys.Press(SDLK_1);
    keys.Press(SDLK_TAB);
    ASSERT_EQ(cursor->Target(), second);
    keys.Press(SDLK_SPACE);
    EXPECT_EQ(Picked(), (std::vector<const BaseMonster*>{first})) << "locked";
    keys.Press(SDLK_2);
    ASSERT_TRUE(StepUntil([&] { return TargetCursor::LivingMonsters().size() == 1; }, 120));

    // The one left, picked and answered by the keyboard, wins the room.
    keys.Press(SDLK_TAB);
    ASSERT_EQ(cursor->Target(), second);
    keys.Press(SDLK_KP_ENTER);
    ASSERT_EQ(Picked(), (std::vector<const BaseMonster*>{second}));
    keys.Type(second->currentShield()->CurrentValue());
    ASSERT_TRUE(StepUntil([&] { return outcome().finished; }, 900));
    EXPECT_TRUE(outcome().won);
    EXPECT_EQ(outcome().right, 2);
    EXPECT_EQ(cursor->Target(), nullptr);

    // Once the room is over the keys are the interface's again: Tab reaches the
    // end panel's buttons.
    ASSERT_TRUE(StepUntil([&] { return manager().gameWinPanel->activeInHierarchy(); }, 300));
    keys.Press(SDLK_TAB);
    engine::Selectable* focused = engine::FocusNavigator::Focused();
    ASSERT_NE(focused, nullptr);
    EXPECT_TRUE(focused->transform()->IsChildOf(manager().gameWinPanel->transform()));
    EXPECT_TRUE(engine::FocusNavigator::ShowsFocus());
}

}  // namespace Korvane::Cryptsum::testing

// The "?" of a selected question asks for an answer whenever nothing is typed:
// after the clear key (on screen, Backspace or Delete) and once a wrong attempt
// has flashed, driven through the keys a player presses.
#include <string>
#include <vector>

#include "BattleSceneFixture.h"
#include "battle/BattleKeyboard.h"
#include "battle/Shield.h"
#include "battle/UIShield.h"
#include "battle/UISum.h"
#include "engine/KeyCode.h"

namespace Korvane::Cryptsum::testing {
namespace {

using engine::KeyCode;

// One key of a case: a physical key, or (when `screenKey` is set) the on-screen
// key with that number, the clear key being the one labelled "C".
struct Press {
    KeyCode physical = KeyCode::None;
    std::int32_t screenKey = 0;
    bool onScreen = false;
};
Press Physical(KeyCode key) {
    return {key, 0, false};
}
Press Screen(std::int32_t key) {
    return {KeyCode::None, key, true};
}

TEST_F(BattleSceneTest, TheQuestionMarkComesBackWhenNothingIsTyped) {
    struct Case {
        const char* name;
        std::vector<Press> keys;
        std::string shownAfterFlash;  // the entry's answer once any flash is over
    };
    const std::vector<Case> cases{
        {"the on-screen clear key",
         {Physical(KeyCode::Alpha1), Screen(BattleKeyboard::kClearKey)},
         "?"},
        {"Backspace", {Physical(KeyCode::Alpha1), Physical(KeyCode::Backspace)}, "?"},
        {"Delete", {Physical(KeyCode::Keypad1), Physical(KeyCode::Delete)}, "?"},
        {"a wrong attempt", {Physical(KeyCode::Alpha1), Physical(KeyCode::Alpha3)}, "?"},
        {"clear after a wrong attempt",
         {Physical(KeyCode::Alpha1), Physical(KeyCode::Alpha3), Physical(KeyCode::Backspace)},
         "?"},
        // The next attempt, begun while the last one still flashes, stays shown.
        {"a digit typed during the flash",
         {Physical(KeyCode::Alpha1), Physical(KeyCode::Alpha3), Physical(KeyCode::Alpha1)},
         "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        room_.MonsterWaves = {Wave(Kind(2), 1)};
        StartBattle();
        BaseMonster* m = WaitForMonsters(1).front();
        ASSERT_TRUE(m->currentShield());
        m->currentShield()->currentValue = 12;
        TapMonster(*m);
        UISum* entry = UIShield::Instance()->multipleSumList[0].get();
        ASSERT_EQ(entry->monster(), m);
        EXPECT_EQ(entry->answerText->text(), "?") << "before any key";

        for (const Press& key : c.keys) {
            if (key.onScreen)
                PressKey(key.screenKey);
            else
                harness_.PressKey(key.physical);
        }
        // Well past both halves of the wrong-answer flash.
        StepSeconds(4.0 * entry->wrongAnswerFlashTime);
        ASSERT_EQ(entry->monster(), m) << "the entry still shows the monster";
        EXPECT_EQ(entry->answerText->text(), c.shownAfterFlash);
        EXPECT_EQ(entry->answerText->color(), entry->defaultColor);

        // The prompt takes the next attempt as usual.
        harness_.PressKey(KeyCode::Alpha1);
        harness_.PressKey(KeyCode::Alpha2);
        if (c.shownAfterFlash == "?") {
            EXPECT_EQ(m->shieldsList.size(), 1u) << "12 broke the first shield";
        }
    }
}

}  // namespace
}  // namespace Korvane::Cryptsum::testing

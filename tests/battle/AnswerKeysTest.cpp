// How keys are judged against the selected questions, in the real "GameScene":
// partial and complete attempts, the clear key, a selection of several monsters
// answered one key at a time, the selection limit, and the light tap a key gives.
#include <memory>
#include <string>
#include <vector>

#include "BattleSceneFixture.h"
#include "battle/BattleKeyboard.h"
#include "battle/BattleSounds.h"
#include "battle/Shield.h"
#include "battle/TimeManager.h"
#include "battle/UIShield.h"
#include "battle/UISum.h"
#include "engine/Haptics.h"
#include "engine/RecordingHaptics.h"
#include "engine/Time.h"
#include "scenes/GameScene.h"

namespace Korvane::Cryptsum::testing {
namespace {

// Entries are filled in the order of tapping, so Entry(0) belongs to the monster tapped first.
UISum* Entry(size_t index) {
    return UIShield::Instance()->multipleSumList[index].get();
}

// Gives the monster's current shield a known answer before any key is pressed.
void SetAnswer(BaseMonster& monster, std::int32_t answer) {
    // ASSERT_TRUE needs a function that returns void, and a failure leaves only this helper: the
    // calling test runs on.
    ASSERT_TRUE(monster.currentShield());
    monster.currentShield()->currentValue = answer;
}

TEST_F(BattleSceneTest, KeysForTheAnswer12AreJudgedOnlyOnceTheAttemptIsComplete) {
    constexpr std::int32_t kClear = BattleKeyboard::kClearKey;
    struct Case {
        const char* name;
        std::vector<std::int32_t> keys;
        std::string shown;  // typed text right after the last key
        int wrong;          // complete wrong attempts counted
        bool broken;        // the shield broke
    };
    // With the answer 12, an attempt is complete at two digits, so 1 alone is not judged and 1, 3
    // counts as one wrong. The clear key costs nothing halfway through an attempt, but it counts
    // as a wrong answer when no attempt is under way: pressed first it gives 1, and after 1, 3 it
    // gives 2.
    const std::vector<Case> cases{
        {"a partial attempt is never judged", {1}, "1", 0, false},
        {"a complete wrong attempt", {1, 3}, "13", 1, false},
        {"the next key after a wrong attempt starts afresh", {1, 3, 1, 2}, "", 1, true},
        {"clear in the middle of an attempt", {1, kClear}, "?", 0, false},
        {"clear before any typing", {kClear}, "?", 1, false},
        {"clear after a complete wrong attempt", {1, 3, kClear}, "?", 2, false},
        {"clear then the answer", {1, kClear, 1, 2}, "", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This kind carries two shields, so a broken one leaves 1 and an untouched monster still
        // has 2.
        room_.MonsterWaves = {Wave(Kind(2), 1)};
        StartBattle();
        BaseMonster* m = WaitForMonsters(1).front();
        SetAnswer(*m, 12);
        TapMonster(*m);
        // Taps are measured as a difference, which leaves out earlier cases and the selecting tap.
        // For 1, 3, 1, 2 the difference is 3: four keys, less the one that breaks the shield.
        const int lightBefore = BattleSounds::counts().lightVibrations;
        for (std::int32_t key : c.keys) PressKey(key);
        EXPECT_EQ(outcome().wrong, c.wrong);
        EXPECT_EQ(m->shieldsList.size(), c.broken ? 1u : 2u);
        // Once the shield breaks the typed text is not compared, which is why those cases leave it
        // empty.
        if (!c.broken) {
            EXPECT_EQ(Entry(0)->answerText->text(), c.shown);
        }
        // Every key asks for a light tap, except the one that breaks the shield.
        EXPECT_EQ(BattleSounds::counts().lightVibrations - lightBefore,
                  static_cast<int>(c.keys.size()) - (c.broken ? 1 : 0));
    }
}

// Both questions have the answer 7, so a key passed on to more than one entry would answer both at
// once. The first 7 must settle only the monster tapped first, and the second 7 completes the
// selection and breaks both shields together.
TEST_F(BattleSceneTest, OneKeyNeverAnswersTwoSelectedQuestions) {
    room_.MonsterWaves = {Wave(Kind(2), 2, 0.5f)};
    StartBattle();
    auto monsters = WaitForMonsters(2);
    BaseMonster* a = monsters[0];
    BaseMonster* b = monsters[1];
    SetAnswer(*a, 7);
    SetAnswer(*b, 7);
    TapMonster(*a);
    TapMonster(*b);

    PressKey(7);
    EXPECT_TRUE(Entry(0)->sumAnsweredImage->activeSelf());
    EXPECT_FALSE(Entry(1)->sumAnsweredImage->activeSelf()) << "the same key reached B";
    EXPECT_NE(Entry(1)->answerText->text(), "7");
    EXPECT_EQ(a->shieldsList.size(), 2u) << "nothing breaks before the last question";
    EXPECT_EQ(b->shieldsList.size(), 2u);
    EXPECT_TRUE(b->currentShield()->IsActive);

    PressKey(7);
    EXPECT_EQ(a->shieldsList.size(), 1u);
    EXPECT_EQ(b->shieldsList.size(), 1u);
    EXPECT_EQ(outcome().shields, 2);
    // Breaking the shields also empties the selection.
    EXPECT_TRUE(manager().multipleMonstersList.empty());
}

// A selection holds four monsters at most. The fifth tap must neither open a shield nor push out
// an earlier choice.
TEST_F(BattleSceneTest, ATapOnAFifthMonsterSelectsNothing) {
    room_.MonsterWaves = {Wave(Kind(1), 5, 0.4f)};
    StartBattle();
    auto monsters = WaitForMonsters(5);
    // Side by side and standing still, so that each one can be tapped.
    for (size_t i = 0; i < monsters.size(); ++i) {
        monsters[i]->walking = false;
        // Places the five at x = -1.6, -0.8, 0, 0.8 and 1.6, all at the same depth, so no monster
        // stands in front of another.
        monsters[i]->transform()->setPosition({-1.6f + 0.8f * static_cast<float>(i), 0.0f, 6.0f});
    }
    for (BaseMonster* m : monsters) TapMonster(*m);
    ASSERT_EQ(manager().multipleMonstersList.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(Entry(i)->monster(), monsters[i]);
    BaseMonster* fifth = monsters[4];
    EXPECT_FALSE(fifth->isShieldOpen);
    EXPECT_FALSE(fifth->currentShield() && fifth->currentShield()->IsActive);

    // Deselecting one makes room: the fifth can be picked then.
    TapMonster(*monsters[0]);
    // The freed place is filled at the end of the list, not where the first monster was.
    TapMonster(*fifth);
    ASSERT_EQ(manager().multipleMonstersList.size(), 4u);
    EXPECT_EQ(manager().multipleMonstersList.back().get(), fifth);
}

// Runs the battle with a recording haptics device, so tests see the calls that reach the device
// and not just the taps that keys ask for.
class HapticsTest : public BattleSceneTest {
  protected:
    // haptics_ is declared further down but has its initializer, and members are built before this
    // body runs, so the recorder exists here.
    HapticsTest() { engine::Haptics::SetCurrent(haptics_); }
    ~HapticsTest() override { engine::Haptics::SetCurrent(nullptr); }
    int LightTaps() const {
        int n = 0;
        for (auto kind : haptics_->calls()) n += kind == engine::RecordingHaptics::Kind::Light;
        return n;
    }
    std::shared_ptr<engine::RecordingHaptics> haptics_ =
        std::make_shared<engine::RecordingHaptics>();
};

// Follows the light taps through a three-shield monster: the first 1 gives one, the 2 that breaks
// the shield gives a Vibrate instead, and the next 1 comes too soon to add any. The count moves to
// 2 only after a full second has passed.
TEST_F(HapticsTest, AKeyWithinOneSecondOfABrokenShieldGivesNoLightTap) {
    room_.MonsterWaves = {Wave(Kind(3), 1)};
    StartBattle();
    BaseMonster* m = WaitForMonsters(1).front();
    SetAnswer(*m, 12);
    TapMonster(*m);
    PressKey(1);
    EXPECT_EQ(LightTaps(), 1);
    PressKey(2);
    ASSERT_EQ(m->shieldsList.size(), 2u);
    EXPECT_EQ(haptics_->calls().back(), engine::RecordingHaptics::Kind::Vibrate);

    // The next shield's first key comes a few frames later: no light tap.
    SetAnswer(*m, 12);
    TapMonster(*m);
    PressKey(1);
    EXPECT_EQ(LightTaps(), 1);
    StepSeconds(1.0);
    // Clearing a half-typed attempt is not judged, so this key can only add its light tap.
    PressKey(BattleKeyboard::kClearKey);
    EXPECT_EQ(LightTaps(), 2) << "a second later the keys tap again";
}

}  // namespace
}  // namespace Korvane::Cryptsum::testing

namespace Korvane::Cryptsum::testing {
namespace {

// Sudden death freezes the game's time until an attempt is complete, whether right or wrong. A
// lone digit, or a digit that is then cleared, must leave it running.
TEST_F(BattleSceneTest, SuddenDeathStartsOnceForTwoMonstersAndEndsOnlyOnACompleteAttempt) {
    struct Case {
        const char* name;
        std::vector<std::int32_t> keys;
        bool ends;
    };
    const std::vector<Case> cases{
        {"the right answer", {1, 2}, true},
        {"a complete wrong attempt", {1, 3}, true},
        {"a partial attempt", {1}, false},
        {"the clear key in the middle of an attempt", {1, BattleKeyboard::kClearKey}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        room_.MonsterWaves = {Wave(Kind(3), 2, 0.3f)};
        StartBattle();
        auto monsters = WaitForMonsters(2);
        // Both monsters start at the same distance from the finish line, side by side, so they
        // reach it together.
        monsters[0]->transform()->setPosition({-0.8f, 0.0f, GameScene::kFinishZ + 0.45f});
        monsters[1]->transform()->setPosition({0.8f, 0.0f, GameScene::kFinishZ + 0.45f});
        auto* time = TimeManager::Instance();
        ASSERT_TRUE(StepUntil([&] { return time->SuddenDeath(); }, 5));
        // Steps on after the start, so that a second start caused by the other monster would show
        // in the count.
        StepSeconds(0.5);
        EXPECT_EQ(time->suddenDeathCount, 1) << "two monsters at the line start one";
        EXPECT_EQ(engine::Time::timeScale(), 0.0f);

        SetAnswer(*monsters[0], 12);
        TapMonster(*monsters[0]);
        for (std::int32_t key : c.keys) PressKey(key);
        EXPECT_EQ(time->SuddenDeath(), !c.ends);
        // A time scale of 0 means the battle still stands frozen; ending sudden death must bring
        // it back to 1.
        EXPECT_EQ(engine::Time::timeScale(), c.ends ? 1.0f : 0.0f);
        EXPECT_EQ(time->suddenDeathCount, 1);
    }
}

}  // namespace
}  // namespace Korvane::Cryptsum::testing

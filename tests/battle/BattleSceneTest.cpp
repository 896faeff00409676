// Scene tests of one battle room: the real "GameScene" driven by taps and keys.
#include <cmath>

#include "BattleSceneFixture.h"
#include "battle/BattleBot.h"
#include "battle/BattleKeyboard.h"
#include "battle/BattleSounds.h"
#include "battle/GameScreenFeedback.h"
#include "battle/MonsterDifficulty.h"
#include "battle/ParallaxMaterial.h"
#include "battle/Shield.h"
#include "battle/ShockwavePool.h"
#include "battle/TimeManager.h"
#include "battle/UIShield.h"
#include "battle/UISum.h"
#include "battle/VFXChangeMaterialColor.h"
#include "engine/Camera.h"
#include "engine/EventSystem.h"
#include "engine/Physics.h"
#include "engine/RectTransform.h"
#include "engine/Time.h"
#include "scenes/GameScene.h"

namespace Korvane::Cryptsum::testing {
namespace {

using Mode = LevelSettingsData::Mode;

// Depth falls as a monster advances from the spawn point to the finish, so a smaller value is
// nearer the player.
float Z(const BaseMonster* m) {
    return m->transform()->position().z;
}

// The entry stays owned by the list. The index is not checked, so it must lie within the list.
UISum* Entry(size_t index) {
    return UIShield::Instance()->multipleSumList[index].get();
}

TEST_F(BattleSceneTest, CountdownThenMonsterCrossesSpeedZonesIntoSuddenDeathAndGameOver) {
    room_.MonsterWaves = {Wave(Kind(1), 1)};
    // The scene is loaded by hand because StartBattle would step past the countdown before its
    // texts could be sampled.
    BattleSetup::Configure(&room_, Mode::Adventure, "Test Level");
    harness_.Load(GameScene::kName, GameScene::Build);
    auto* countdown = engine::FindObjectOfType<GameManager>()->startCountdownText.get();
    std::vector<std::string> shown;
    ASSERT_TRUE(StepUntil([&] {
        // The text is sampled every frame but stored only when it differs from the last one, so a
        // number shown for many frames is listed once.
        if (shown.empty() || shown.back() != countdown->text()) shown.push_back(countdown->text());
        return GameManager::GameStarted;
    }));
    EXPECT_EQ(shown, (std::vector<std::string>{"3", "2", "1", "Survive!"}));
    EXPECT_TRUE(Monsters().empty());
    EXPECT_EQ(manager().levelTimer, 0.0f);

    BaseMonster* m = WaitForMonsters(1).front();
    EXPECT_FLOAT_EQ(Z(m), GameScene::kSpawnZ);
    // The base speed is kept here as the yardstick for the far zone's limit of twice this value.
    const float cruise = m->moveSpeed;

    // Far zone: accelerates up to twice the cruising speed.
    ASSERT_TRUE(StepUntil([&] { return Z(m) < 2.5f; }));
    EXPECT_FLOAT_EQ(m->currentSpeed, m->maxSpeed);
    EXPECT_FLOAT_EQ(m->maxSpeed, 2.0f * cruise);
    EXPECT_FLOAT_EQ(m->target.x, m->transform()->position().x) << "walks down its lane";

    // Middle zone: blends back toward the cruising speed.
    ASSERT_TRUE(StepUntil([&] { return Z(m) < -2.5f; }));
    // Strictly between the two speeds shows that the blend is under way, neither unstarted nor
    // finished.
    EXPECT_LT(m->currentSpeed, m->maxSpeed);
    EXPECT_GT(m->currentSpeed, m->moveSpeed);

    // Near zone: slows down and converges on the finish point.
    ASSERT_TRUE(StepUntil([&] { return Z(m) <= -3.0f; }));
    // The loop above can stop on the very frame that crosses the boundary, so two more frames let
    // the zone's new target and speed take effect.
    harness_.StepFrames(2);
    EXPECT_EQ(m->target, m->finishTarget);
    const float nearSpeed = m->currentSpeed;
    harness_.StepFrames(10);
    EXPECT_LT(m->currentSpeed, nearSpeed);

    // Within 0.5 of the finish: sudden death freezes the game with the keyboard hidden.
    auto* time = TimeManager::Instance();
    ASSERT_TRUE(StepUntil([&] { return time->SuddenDeath(); }));
    EXPECT_LE(Z(m), GameScene::kFinishZ + 0.5f);
    auto* banner = GameScreenFeedback::Instance()->suddenDeathText.get();
    EXPECT_EQ(banner->text(), "30");
    // The harness's own clock is used for the measurement because game time stands still while the
    // time scale is 0.
    const double suddenDeathStart = harness_.driver().secondsStepped();
    StepSeconds(0.5);
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    EXPECT_FALSE(manager().keyboardPanel->activeSelf());
    // Two readings five seconds apart, both inside the freeze, must match exactly, so no tolerance
    // is given.
    const float frozenZ = Z(m);
    StepSeconds(5.0);
    EXPECT_EQ(Z(m), frozenZ);

    // No answer: the countdown ends it after 31 s; the monster then ends the run.
    std::vector<std::string> countdownTexts{banner->text()};
    // About 5.5 s of the 31 have already been stepped, leaving 25.5 s; the limit of 1800 frames is
    // 30 s.
    ASSERT_TRUE(StepUntil(
        [&] {
            if (countdownTexts.back() != banner->text()) countdownTexts.push_back(banner->text());
            return !time->SuddenDeath();
        },
        60 * 30));
    EXPECT_EQ(countdownTexts.back(), "0");
    EXPECT_NEAR(harness_.driver().secondsStepped() - suddenDeathStart, 31.0, 0.6)
        << "ends one second after 0 is shown";
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    // With time running again the monster, still beside the finish, covers the remaining distance.
    // The count below stays at 1 because sudden death does not start a second time.
    ASSERT_TRUE(StepUntil([] { return GameManager::IsGameOver; }, 600));
    EXPECT_EQ(time->suddenDeathCount, 1);
    EXPECT_TRUE(outcome().finished);
    EXPECT_FALSE(outcome().won);
    // The panel appears some time after the game is over, so it is checked only after a wait.
    StepSeconds(1.5);
    EXPECT_TRUE(manager().gameOverPanel->activeSelf());
    // Adventure records nothing on a loss: no score texts.
    EXPECT_EQ(manager().levelScoreText->text(), "");
}

// Two monsters, one crossing the sudden-death mark and one reaching the finish
// in the same frame, in either order: the run still ends with its panel and
// time runs again.
TEST_F(BattleSceneTest, SuddenDeathAndGameOverInOneFrameStillShowTheGameOverPanel) {
    // Each pass loads the scene afresh, so the managers are looked up again after StartBattle
    // instead of being kept from the pass before.
    for (const bool suddenDeathFirst : {true, false}) {
        SCOPED_TRACE(suddenDeathFirst ? "sudden death first" : "game over first");
        room_.MonsterWaves = {Wave(Kind(1), 1)};
        StartBattle();
        WaitForMonsters(1);
        auto* time = TimeManager::Instance();
        // Both events are called directly with no step between them, which puts them in one frame;
        // walking monsters could not be timed that exactly.
        if (suddenDeathFirst) time->SuddenDeathTime();
        manager().GameOver();
        if (!suddenDeathFirst) time->SuddenDeathTime();
        StepSeconds(3.0);
        EXPECT_FALSE(time->SuddenDeath());
        EXPECT_EQ(engine::Time::timeScale(), 1.0f);
        EXPECT_TRUE(manager().gameOverPanel->activeSelf());
    }
}

TEST_F(BattleSceneTest, RightAnswersBreakShieldsAndTheLastShieldKillsAndWinsTheRoom) {
    // Life 2 gives the monster two shields, so the first answer tests a break and the second tests
    // the kill.
    room_.MonsterWaves = {Wave(Kind(2), 1)};
    StartBattle();
    BaseMonster* m = WaitForMonsters(1).front();
    ASSERT_EQ(m->shieldsList.size(), 2u);

    TapMonster(*m);
    ASSERT_EQ(manager().multipleMonstersList.size(), 1u);
    EXPECT_EQ(Entry(0)->sumText->text(), m->currentShield()->ReturnQuestionString());
    // The depth is read just before the answer, so the small tolerance covers only the walking
    // done while the keys are tapped.
    const float beforeAnswer = Z(m);
    Answer(*m);
    EXPECT_EQ(m->shieldsList.size(), 1u);
    // One question answered: no shockwave is shown and nobody is pushed back.
    EXPECT_NEAR(Z(m), beforeAnswer, 0.05f);
    for (const auto& wave : ShockwavePool::Instance()->shockwaveList)
        EXPECT_FALSE(wave->activeSelf());
    EXPECT_EQ(m->monsterLife, 1);
    EXPECT_TRUE(manager().multipleMonstersList.empty()) << "selection starts over";
    EXPECT_EQ(outcome().shields, 1);

    // The first answer cleared the selection, so the monster has to be tapped again before its
    // next question can be answered.
    TapMonster(*m);
    Answer(*m);
    EXPECT_TRUE(m->defeated);
    EXPECT_EQ(m->gameObject()->layer(), 0) << "a defeated monster cannot be picked";
    // Equal depths five frames apart show that a defeated monster stops walking at once, before
    // its death sequence has finished.
    const float stoppedZ = Z(m);
    harness_.StepFrames(5);
    EXPECT_EQ(Z(m), stoppedZ);

    // Death: real-time delay, dissolve, 0.5 s; then the room is won 0.5 s later.
    ASSERT_TRUE(StepUntil([&] { return !m->gameObject()->activeSelf(); }, 300));
    EXPECT_EQ(outcome().killed, 1);
    // The kill is counted before the room is won; checking here pins down that order and the gap
    // measured next.
    EXPECT_FALSE(outcome().finished);
    const double deathEnded = harness_.driver().secondsStepped();
    ASSERT_TRUE(StepUntil([&] { return outcome().finished; }, 60));
    // The finish is noticed only at frame boundaries, so the half second is allowed to be off by
    // two and a half frames, about 0.04 s.
    EXPECT_NEAR(harness_.driver().secondsStepped() - deathEnded, 0.5, 2.5 / 60.0)
        << "won half a second after the death sequence ends";
    EXPECT_TRUE(outcome().won);
    EXPECT_TRUE(manager().IsRoomWon());
    StepSeconds(1.2);
    EXPECT_TRUE(manager().gameWinPanel->activeSelf());
    // The level's last room shows its score.
    EXPECT_EQ(manager().levelScoreText->text(), "Score\n" + std::to_string(outcome().seconds));
}

TEST_F(BattleSceneTest, WrongAndPartialAnswersAndTheClearKey) {
    room_.MonsterWaves = {
        Wave(Kind(1, MonstersData::SumsType::Sum, MonstersData::SumsLevel::Level3), 1)};
    StartBattle();
    BaseMonster* m = WaitForMonsters(1).front();
    const std::int32_t answer = m->currentShield()->CurrentValue();
    const std::string digits = std::to_string(answer);
    // With a one-digit answer the first key would already complete the attempt, and there would be
    // no partial state to look at.
    ASSERT_GE(digits.size(), 2u) << "needs a two-digit answer";
    TapMonster(*m);
    UISum* entry = Entry(0);

    // Partial attempt: shown, never judged.
    PressKey(digits[0] - '0');
    EXPECT_EQ(entry->answerText->text(), digits.substr(0, 1));
    EXPECT_EQ(outcome().wrong, 0);
    EXPECT_EQ(BattleSounds::counts().lightVibrations, 1) << "every key taps the phone";
    // Clear in the middle of an attempt: empties it, no wrong answer.
    PressKey(BattleKeyboard::kClearKey);
    EXPECT_EQ(entry->answerText->text(), "?");
    EXPECT_EQ(outcome().wrong, 0);

    // A complete wrong attempt: red flash in real time, then "?" again; shield kept.
    std::string wrong = digits;
    // Only the last digit changes, so the attempt has the right length and is judged on its last
    // key: 47 becomes 48, and 49 becomes 40.
    wrong.back() = wrong.back() == '9' ? '0' : static_cast<char>(wrong.back() + 1);
    for (char c : wrong) PressKey(c - '0');
    EXPECT_EQ(outcome().wrong, 1);
    EXPECT_EQ(BattleSounds::counts().plays[static_cast<int>(BattleClip::WrongAnswer)], 1);
    EXPECT_EQ(m->shieldsList.size(), 1u);
    // Three frames are enough for the colour to have moved while the flash is still running.
    harness_.StepFrames(3);
    // Toward red from the entry's own colour, whatever the scene's style makes it.
    EXPECT_LT(entry->answerText->color().g, entry->defaultColor.g) << "flashing red";
    EXPECT_LE(entry->answerText->color().b, entry->defaultColor.b) << "flashing red";
    // By now the flash is over, and both the placeholder and the entry's own colour must be back.
    StepSeconds(0.4);
    EXPECT_EQ(entry->answerText->text(), "?");
    EXPECT_EQ(entry->answerText->color(), entry->defaultColor);

    // The next key starts a fresh attempt; the right answer still works.
    Answer(*m);
    EXPECT_TRUE(m->defeated);
}

TEST_F(BattleSceneTest, MultipleSelectionBreaksShieldsOnlyWhenAllAreAnsweredAndPushesBack) {
    // The short delay of 0.6 s brings all three monsters out early, so they are alive together and
    // can be selected as a group.
    room_.MonsterWaves = {Wave(Kind(2), 3, 0.6f)};
    StartBattle();
    auto monsters = WaitForMonsters(3);
    BaseMonster* a = monsters[0];
    BaseMonster* b = monsters[1];
    BaseMonster* c = monsters[2];

    // A, B, C selected in that order; deselecting A before typing makes B answerable.
    TapMonster(*a);
    TapMonster(*b);
    TapMonster(*c);
    EXPECT_EQ(Entry(0)->monster(), a);
    EXPECT_TRUE(a->currentShield()->IsActive);
    EXPECT_FALSE(b->currentShield()->IsActive);
    // A second tap on a selected monster drops it, and the later ones move up: B goes from entry 1
    // to 0 and C from 2 to 1.
    TapMonster(*a);
    EXPECT_EQ(Entry(0)->monster(), b);
    EXPECT_EQ(Entry(1)->monster(), c);
    // Only two of the four entries are in use now, so the last one must hold no monster.
    EXPECT_EQ(Entry(3)->monster(), nullptr);
    EXPECT_TRUE(b->currentShield()->IsActive);
    EXPECT_FALSE(a->currentShield()->IsActive);

    // The first key locks B and C: both come on faster; taps are ignored now.
    const std::int32_t bAnswer = b->currentShield()->CurrentValue();
    const std::string bDigits = std::to_string(bAnswer);
    // This types all digits but the last, so B's question stays open. For 12 it presses 1 and then
    // checks the lock; for a one-digit answer it presses nothing and the lock checks are skipped.
    for (size_t i = 0; i + 1 < bDigits.size(); ++i) PressKey(bDigits[i] - '0');
    if (bDigits.size() > 1) {
        EXPECT_TRUE(manager().lockMultipleSelection);
        EXPECT_FLOAT_EQ(b->currentEngagementMultiple, 1.6f);
        EXPECT_FLOAT_EQ(c->currentEngagementMultiple, 1.6f);
    }
    PressKey(bDigits.back() - '0');
    EXPECT_FLOAT_EQ(c->currentEngagementMultiple, 1.6f);
    // B's answer has taken it off the list, leaving C alone. Had this tap been accepted, A would
    // have made it two.
    TapMonster(*a);
    EXPECT_EQ(manager().multipleMonstersList.size(), 1u) << "taps ignored while locked";

    // B answered: nothing breaks yet, C's question is the answerable one now.
    EXPECT_EQ(b->shieldsList.size(), 2u);
    EXPECT_TRUE(Entry(0)->sumAnsweredImage->activeSelf());
    EXPECT_TRUE(c->currentShield()->IsActive);

    // The depths are read right before C's answer because the push is measured from where each
    // monster stands then.
    const float aZ = Z(a), bZ = Z(b), cZ = Z(c);
    Answer(*c);
    EXPECT_EQ(b->shieldsList.size(), 1u);
    EXPECT_EQ(c->shieldsList.size(), 1u);
    EXPECT_EQ(a->shieldsList.size(), 2u);
    // Everyone alive is pushed back by the force times (answered - 1), within the corridor.
    const float push = a->multipleSelectionShockwaveForce;
    EXPECT_NEAR(Z(a), std::min(aZ + push, GameScene::kSpawnZ), 0.2f);
    EXPECT_NEAR(Z(b), std::min(bZ + push, GameScene::kSpawnZ), 0.2f);
    EXPECT_NEAR(Z(c), std::min(cZ + push, GameScene::kSpawnZ), 0.2f);
    EXPECT_EQ(engine::FindObjectsOfType<VFXChangeMaterialColor>().size(), 2u)
        << "one lightning per broken shield";
    // Two shields break but only one shockwave is used, since the wave belongs to the whole group
    // and not to each monster.
    ASSERT_EQ(ShockwavePool::Instance()->shockwaveList.size(), 1u);
    engine::GameObject* wave = ShockwavePool::Instance()->shockwaveList.front().get();
    EXPECT_TRUE(wave->activeSelf());
    EXPECT_FLOAT_EQ(wave->transform()->position().z, GameScene::kFinishZ - 0.1f);
    EXPECT_FALSE(manager().lockMultipleSelection);
    EXPECT_TRUE(manager().multipleMonstersList.empty());
    EXPECT_FLOAT_EQ(b->currentEngagementMultiple, 1.0f);
    // The entries must be hidden and emptied, or the next selection would open with digits from
    // this one.
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_FALSE(Entry(i)->gameObject()->activeSelf());
        EXPECT_EQ(Entry(i)->answerText->text(), "?");
    }
    // One second is long enough for the effects to end: the shockwave is switched off and stays in
    // its pool, while no active lightning can be found any more.
    StepSeconds(1.0);
    EXPECT_FALSE(wave->activeSelf()) << "pooled effects hide themselves";
    EXPECT_FALSE(engine::FindObjectOfType<VFXChangeMaterialColor>());
}

TEST_F(BattleSceneTest, TapOnTheKeyboardNeverPicksTheMonsterBehindIt) {
    room_.MonsterWaves = {Wave(Kind(2), 1)};
    StartBattle();
    BaseMonster* m = WaitForMonsters(1).front();
    // Bring the monster close: its legs are then behind the keyboard's keys.
    m->transform()->setPosition({0.0f, 0.0f, -3.8f});
    // Walking is switched off so that the monster stays at the depth set above while a key in
    // front of it is searched for.
    m->walking = false;
    engine::Camera* camera = engine::Camera::main();
    auto* keyboard = engine::FindObjectOfType<BattleKeyboard>();
    glm::vec2 keyPoint{};
    bool found = false;
    // The ray tests only the monsters' layer and so passes through the interface. A hit proves
    // that the monster really is behind that key's centre, without which the tap below would prove
    // nothing.
    for (std::int32_t k = 0; k <= 9 && !found; ++k) {
        glm::vec2 p =
            BattleBot::ScreenCenter(*keyboard->Key(k)->GetComponent<engine::RectTransform>());
        engine::RaycastHit hit;
        if (engine::Physics::Raycast(camera->ScreenPointToRay(p), hit, 100.0f,
                                     engine::LayerMask::Of(BaseMonster::kMonsterLayer)) &&
            hit.gameObject() == m->gameObject()) {
            keyPoint = p;
            found = true;
        }
    }
    ASSERT_TRUE(found) << "no key in front of the monster";
    harness_.Tap(keyPoint);
    EXPECT_TRUE(manager().multipleMonstersList.empty());
    EXPECT_EQ(m->shieldsList.size(), 2u) << "a key with nothing selected does nothing";
    // The same monster is picked where no interface covers it.
    TapMonster(*m);
    EXPECT_EQ(manager().multipleMonstersList.size(), 1u);
}

TEST_F(BattleSceneTest, SuddenDeathFreezesTimeAndEndsOnTheNextCompletedAnswer) {
    room_.MonsterWaves = {Wave(Kind(3), 1)};
    StartBattle();
    BaseMonster* m = WaitForMonsters(1).front();
    TapMonster(*m);
    ASSERT_EQ(manager().multipleMonstersList.size(), 1u);
    // An offset of 0.45 is just inside the 0.5 mark, so sudden death has to start within a few
    // frames, without the long walk.
    m->transform()->setPosition({0.0f, 0.0f, GameScene::kFinishZ + 0.45f});
    auto* time = TimeManager::Instance();
    ASSERT_TRUE(StepUntil([&] { return time->SuddenDeath(); }, 5));
    // The timer is read on the frame the freeze begins, so an exact match a second later shows
    // that it has stopped.
    const float timerAtFreeze = manager().levelTimer;
    StepSeconds(1.0);
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    EXPECT_EQ(manager().levelTimer, timerAtFreeze) << "the level timer stops";
    EXPECT_TRUE(manager().multipleMonstersList.empty()) << "selection cleared";
    EXPECT_FALSE(manager().keyboardPanel->activeSelf());

    // A tap shows the keyboard again; the next completed answer ends the freeze.
    TapMonster(*m);
    EXPECT_TRUE(manager().keyboardPanel->activeSelf());
    Answer(*m);
    EXPECT_FALSE(time->SuddenDeath());
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    // The answer that ends the freeze still breaks its shield: three become two.
    EXPECT_EQ(m->shieldsList.size(), 2u);
    StepSeconds(0.5);
    EXPECT_GT(manager().levelTimer, timerAtFreeze);

    // Once per room: the monster is still near the finish and now ends the run.
    ASSERT_TRUE(StepUntil([] { return GameManager::IsGameOver; }, 600));
    EXPECT_EQ(time->suddenDeathCount, 1);
    EXPECT_EQ(outcome().suddenDeaths, 1);
}

TEST_F(BattleSceneTest, SurvivalRunEndsInGameOverAndRecordsTheSecondsSurvived) {
    // At four times the fixture's speed the monster reaches the finish sooner. This must follow
    // the fixture's constructor, which sets the speed to 1.
    MonsterDifficulty::Shared().moveSpeed = 4.0f;
    room_.MonsterWaves = {Wave(Kind(1), 1, 1.0f)};
    // The gap between waves is longer than the 50 s limit below, so a single monster decides the
    // run.
    room_.DelayBetweenMonsterWaves = 100.0f;
    StartBattle(Mode::Survival);
    // The limit of 3000 frames is 50 s, which leaves room for an unanswered sudden death of 31 s
    // on the way.
    ASSERT_TRUE(StepUntil([] { return GameManager::IsGameOver; }, 60 * 50));
    EXPECT_TRUE(outcome().finished);
    EXPECT_FALSE(outcome().won);
    EXPECT_GT(outcome().seconds, 0);
    StepSeconds(1.5);
    EXPECT_TRUE(manager().gameOverPanel->activeSelf());
    // Unlike an adventure loss, a survival loss does show a score. The score and the timer must
    // both agree with the recorded whole seconds.
    EXPECT_EQ(manager().levelScoreText->text(), "Score\n" + std::to_string(outcome().seconds));
    EXPECT_EQ(manager().levelTimerText->text(), std::to_string(outcome().seconds));
    // Every monster alive celebrates; the corridor stops scrolling.
    for (BaseMonster* m : Monsters()) EXPECT_TRUE(m->reachTarget);
    EXPECT_TRUE(ParallaxMaterial::StopParallax);
}

TEST_F(BattleSceneTest, PhysicalKeysPressTheOnScreenKeys) {
    room_.MonsterWaves = {
        Wave(Kind(1, MonstersData::SumsType::Sum, MonstersData::SumsLevel::Level3), 1)};
    StartBattle();
    BaseMonster* m = WaitForMonsters(1).front();
    TapMonster(*m);
    const std::string digits = std::to_string(m->currentShield()->CurrentValue());
    // The key code is the digit added to the code for 0, which relies on the codes of the ten
    // digits being consecutive: '4' gives Keypad0 + 4.
    harness_.PressKey(static_cast<engine::KeyCode>(static_cast<int>(engine::KeyCode::Keypad0) +
                                                   (digits[0] - '0')));
    EXPECT_EQ(Entry(0)->answerText->text(), digits.substr(0, 1));
    harness_.PressKey(engine::KeyCode::Backspace);
    EXPECT_EQ(Entry(0)->answerText->text(), "?");
    // The whole answer is typed again on the top-row digits, so both sets of number keys are
    // covered and Backspace must have emptied the attempt.
    for (char c : digits)
        harness_.PressKey(
            static_cast<engine::KeyCode>(static_cast<int>(engine::KeyCode::Alpha0) + (c - '0')));
    EXPECT_TRUE(m->defeated);
}

TEST_F(BattleSceneTest, PausingTheAppEndsTheRoomAndMonstersCelebrate) {
    // Two monsters are planned but the test waits for just one, so the pause falls in a room that
    // is still in progress.
    room_.MonsterWaves = {Wave(Kind(1), 2, 0.5f)};
    StartBattle();
    auto monsters = WaitForMonsters(1);
    harness_.SetPaused(true);
    // Resuming at once must not undo the pause: the game is still over and the pause panel still
    // open two frames later.
    harness_.SetPaused(false);
    harness_.StepFrames(2);
    EXPECT_TRUE(GameManager::IsGameOver);
    EXPECT_TRUE(manager().pauseGamePanel->activeSelf());
    EXPECT_TRUE(monsters.front()->reachTarget);
    EXPECT_FALSE(outcome().finished) << "no result is recorded";
}

TEST_F(BattleSceneTest, BotWinsAnEasyRoom) {
    // Three monsters of life 1 and two of life 2 make 5 monsters and 3 + 4 = 7 shields, the totals
    // expected below.
    room_.MonsterWaves = {Wave(Kind(1), 3, 2.0f), Wave(Kind(2), 2, 2.0f)};
    StartBattle();
    BattleBot bot(harness_.driver(), BattleBot::Options{});
    BattleOutcome result = bot.Play(300.0);
    EXPECT_TRUE(result.finished);
    EXPECT_TRUE(result.won);
    EXPECT_EQ(result.spawned, 5);
    EXPECT_EQ(result.killed, 5);
    EXPECT_EQ(result.shields, 7);
    EXPECT_EQ(result.wrong, 0);
}

}  // namespace
}  // namespace Korvane::Cryptsum::testing

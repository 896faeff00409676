// The first-play tutorial, and what the battle hands to (and reads from) its level.
#include "BattleSceneFixture.h"
#include "battle/Tutorial.h"
#include "engine/Time.h"
#include "framework/core/PlayerController.h"
#include "scenes/GameScene.h"

namespace Korvane::Cryptsum::testing {
namespace {

using Selvo::PlayerController;

float Z(const BaseMonster* m) {
    return m->transform()->position().z;
}

// With the store emptied there is no TutorialComplete key, so the shorter first-play path applies
// and its delay is startTutorialDelayFirstGameplay. The test then follows one tutorial through
// delay, slowdown, frozen wait, tap and fade back, so each step relies on the state left by the
// one before.
TEST_F(BattleSceneTest, FirstTutorialFreezesTheGameUntilTheFirstTapOnAMonster) {
    PlayerController::DeleteAll();  // a fresh install
    room_.MonsterWaves = {Wave(Kind(1), 1)};
    StartBattle();
    auto* tutorial = engine::FindObjectOfType<Tutorial>();
    ASSERT_NE(tutorial, nullptr);
    EXPECT_EQ(PlayerController::GetInt("GamesPlayed"), 1);
    // The two steps bracket the delay: 0.1 s short of it nothing plays yet, and 0.2 s more lands
    // 0.1 s past it.
    StepSeconds(tutorial->startTutorialDelayFirstGameplay - 0.1);
    EXPECT_FALSE(tutorial->TutorialIsPlaying());
    StepSeconds(0.2);
    EXPECT_TRUE(tutorial->TutorialIsPlaying());
    BaseMonster* m = Monsters().at(0);
    // The key has to be stored while the tutorial is still on screen, before the monster has been
    // tapped.
    EXPECT_TRUE(PlayerController::HasKey("TutorialComplete"));
    StepSeconds(tutorial->slowdownTime + 0.1);
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    EXPECT_FALSE(manager().startTimer);
    // Exact float equality is intended: at time scale 0 the monster must not move at all, not
    // merely move very little.
    const float z = Z(m);
    StepSeconds(2.0);
    EXPECT_EQ(Z(m), z) << "monsters hold still";

    TapMonster(*m);
    EXPECT_TRUE(tutorial->TouchedMonster);
    EXPECT_FALSE(tutorial->TutorialIsPlaying());
    EXPECT_EQ(manager().multipleMonstersList.size(), 1u) << "the tap also selects";
    // The scale is 0 when this fade begins, so the fade has to advance on unscaled time. Counted
    // in scaled time it would never progress and the game would stay frozen.
    StepSeconds(tutorial->stopTutorialFadeTime + 0.1);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_TRUE(manager().startTimer);
    EXPECT_FALSE(tutorial->gameObject()->activeSelf());
}

// Two separate battles show two ways to avoid the tutorial. With 3 games stored, the start counts
// this one as the fourth and the tutorial object cannot be found. With 1 stored, the object is
// there, but a monster is tapped before its delay has run out.
TEST_F(BattleSceneTest, TutorialIsSkippedFromTheFourthRoomAndByAnEarlyTap) {
    room_.MonsterWaves = {Wave(Kind(1), 1)};
    PlayerController::DeleteAll();
    PlayerController::Set("GamesPlayed", std::int32_t{3});
    StartBattle();
    EXPECT_EQ(PlayerController::GetInt("GamesPlayed"), 4);
    EXPECT_EQ(engine::FindObjectOfType<Tutorial>(), nullptr) << "hidden for this room";

    PlayerController::Set("GamesPlayed", std::int32_t{1});
    StartBattle();
    auto* tutorial = engine::FindObjectOfType<Tutorial>();
    ASSERT_NE(tutorial, nullptr);
    BaseMonster* m = WaitForMonsters(1).front();
    TapMonster(*m);
    // The sum of both delays plus a second outlasts whichever of the two applies, so a tutorial
    // that was merely late would be caught here.
    StepSeconds(tutorial->startTutorialDelayFirstGameplay + tutorial->startTutorialDelay + 1.0);
    EXPECT_FALSE(tutorial->TutorialIsPlaying());
    EXPECT_GT(engine::Time::timeScale(), 0.5f);
}

// The stored count is the number of rooms before this one, so the limit lies between 2 and 3: with
// 2 stored this is the third room and the tutorial plays, with 3 stored it is the fourth and it
// does not.
TEST_F(BattleSceneTest, TutorialPlaysInTheFirstThreeRoomsEverOnly) {
    struct Case {
        std::int32_t roomsBefore;  // battle rooms started before this one
        bool plays;
    };
    for (Case c : {Case{1, true}, Case{2, true}, Case{3, false}, Case{10, false}}) {
        SCOPED_TRACE(c.roomsBefore);
        room_.MonsterWaves = {Wave(Kind(1), 1)};
        PlayerController::DeleteAll();
        PlayerController::Set("GamesPlayed", c.roomsBefore);
        // Marking the tutorial as seen selects startTutorialDelay. Without this key the emptied
        // store would look like a first play and the timing checks below would measure the wrong
        // delay.
        PlayerController::Set("TutorialComplete", std::int32_t{1});
        StartBattle();
        auto* tutorial = engine::FindObjectOfType<Tutorial>();
        EXPECT_EQ(tutorial != nullptr, c.plays);
        if (!tutorial) continue;
        StepSeconds(tutorial->startTutorialDelay - 0.1);
        EXPECT_FALSE(tutorial->TutorialIsPlaying()) << "later rooms wait the longer delay";
        StepSeconds(0.2);
        EXPECT_TRUE(tutorial->TutorialIsPlaying());
    }
}

// A level of several rooms, with a stored best and a board.
class FakeLevel : public BattleLevelHost {
  public:
    bool levelOver = true;
    std::int32_t maxScore = 0;
    // The two ranks are the answers ReturnPlayerRank gives for false and true, so a test can set
    // the standing before and after the score independently.
    std::int32_t rankBefore = 0;
    std::int32_t rankAfter = 0;
    // While this is false the manager must hold back the level score. Tests clear it to keep the
    // log pending, then set it to release the texts.
    bool logFinished = true;
    std::vector<std::int32_t> roomScores;
    int completed = 0;
    int runs = 0;

    std::string ReturnLevelName() override { return "Crypt of Sums"; }
    LevelSettingsData::Mode ReturnLevelMode() override { return LevelSettingsData::Mode::Survival; }
    void StartRun() override { ++runs; }
    void AddRoomScore(std::int32_t score) override { roomScores.push_back(score); }
    void ChangeLevelScore() override {}
    void CompleteLevel() override { ++completed; }
    bool IsLevelOver() override { return levelOver; }
    std::int32_t ReturnLevelMaxScore() override { return maxScore; }
    std::int32_t ReturnPlayerRank(bool highScore) override {
        return highScore ? rankAfter : rankBefore;
    }
    bool LogRecordFinished() override { return logFinished; }
};

// Registers the fake as host before the test body runs and clears it afterwards, so later battle
// tests do not inherit it. The fixture keeps its own pointer, which lets a test change the level's
// answers during a battle and read what was reported.
class LevelHostTest : public BattleSceneTest {
  protected:
    LevelHostTest() : level_(std::make_shared<FakeLevel>()) { BattleSetup::SetHost(level_); }
    ~LevelHostTest() override { BattleSetup::SetHost(nullptr); }
    std::shared_ptr<FakeLevel> level_;
};

TEST_F(LevelHostTest, SurvivalScoreWaitsForTheRecordLogAndTheLeaderBannerNeedsNoEarlierRank) {
    struct Case {
        std::int32_t rankBefore, rankAfter;
        bool banner;
    };
    room_.MonsterWaves = {Wave(Kind(1), 1)};
    // The banner needs rank 1 and no earlier rank, written as 0. So 0 to 1 shows it, 2 to 1 does
    // not because the player was already ranked, and 0 to 3 does not because the player is not
    // first. Each pass resets the fake by assigning into the same object, which stays registered
    // as host.
    for (Case c : {Case{0, 1, true}, Case{2, 1, false}, Case{0, 3, false}}) {
        *level_ = FakeLevel{};
        level_->rankBefore = c.rankBefore;
        level_->rankAfter = c.rankAfter;
        level_->logFinished = false;
        StartBattle(LevelSettingsData::Mode::Survival);
        EXPECT_EQ(manager().levelNameText->text(), "Crypt of Sums");
        EXPECT_EQ(level_->runs, 1);
        StepSeconds(2.0);
        manager().GameOver();
        manager().GameOver();  // a second monster at the finish changes nothing
        StepSeconds(1.5);
        ASSERT_EQ(level_->roomScores.size(), 1u);
        const std::int32_t seconds = level_->roomScores.front();
        EXPECT_EQ(level_->completed, 1);
        EXPECT_EQ(manager().levelScoreText->text(), "") << "waits for the record log";
        level_->logFinished = true;
        harness_.StepFrames(2);
        // The fake's maxScore stays 0, so this room's seconds are both the score and the new high
        // score.
        EXPECT_EQ(manager().levelScoreText->text(), "Score\n" + std::to_string(seconds));
        EXPECT_EQ(manager().levelHighScoreText->text(), "High\n" + std::to_string(seconds));
        EXPECT_TRUE(manager().newHighScoreText->activeSelf());
        EXPECT_EQ(manager().levelRankText->text(), "Rank\n" + std::to_string(c.rankAfter));
        EXPECT_EQ(manager().newLeaderText->activeSelf(), c.banner)
            << c.rankBefore << "->" << c.rankAfter;
    }
}

// With levelOver false, a win must report the room's score but must not complete the level, and
// the camera has to end up at z 9.6.
TEST_F(LevelHostTest, ARoomWonBeforeTheLevelIsOverWalksTheCameraToTheDoor) {
    level_->levelOver = false;
    room_.MonsterWaves = {Wave(Kind(1), 1)};
    StartBattle();
    BaseMonster* m = WaitForMonsters(1).front();
    TapMonster(*m);
    Answer(*m);
    ASSERT_TRUE(StepUntil([&] { return outcome().finished; }, 600));
    // Taken before the walk, so the later check that it differs from 9.6 proves the camera really
    // moved there and did not start there.
    const float cameraZ = manager().mainCamera->transform()->position().z;
    // Covers two one-second waits and the manager's own camera time, with 0.2 s as margin.
    StepSeconds(1.0 + 1.0 + manager().cameraMovingTime + 0.2);
    EXPECT_TRUE(manager().gameWinPanel->activeSelf());
    EXPECT_EQ(level_->roomScores, std::vector<std::int32_t>{outcome().seconds});
    EXPECT_EQ(level_->completed, 0);
    EXPECT_EQ(manager().levelScoreText->text(), "") << "only the last room shows its score";
    EXPECT_NE(cameraZ, 9.6f);
    EXPECT_FLOAT_EQ(manager().mainCamera->transform()->position().z, 9.6f);
    const float timer = manager().levelTimer;
    StepSeconds(1.0);
    EXPECT_EQ(manager().levelTimer, timer) << "the timer stays stopped after the win";
}

}  // namespace
}  // namespace Korvane::Cryptsum::testing

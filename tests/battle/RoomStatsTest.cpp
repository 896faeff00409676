// What the end panels and the header tell about the run: the room's answers
// right and wrong and the monsters beaten (counted where the game judges them),
// the room of the run, and the stars of the level's last panel.
#include <memory>
#include <string>

#include "BattleSceneFixture.h"
#include "battle/Shield.h"

namespace Korvane::Cryptsum::testing {
namespace {

void SetAnswer(BaseMonster& monster, std::int32_t answer) {
    ASSERT_TRUE(monster.currentShield());
    monster.currentShield()->currentValue = answer;
}

std::string Figure(int value, const char* caption) {
    return "<size=170%><b>" + std::to_string(value) + "</b></size>\n" + caption;
}

// A right answer counts when it is typed, also while the rest of a locked
// selection is still open (nothing breaks yet); a wrong attempt counts once; a
// monster counts as beaten when its last shield breaks, not for a lost shield.
TEST_F(BattleSceneTest, TheRoomsAnswersAndBeatenMonstersAreCountedAndShownOnItsPanel) {
    room_.MonsterWaves = {Wave(Kind(1), 1, 0.5f), Wave(Kind(2), 1, 0.5f)};
    StartBattle();
    auto monsters = WaitForMonsters(2);
    ASSERT_EQ(monsters.size(), 2u);
    BaseMonster* one = monsters[0]->monsterLife == 1 ? monsters[0] : monsters[1];
    BaseMonster* two = one == monsters[0] ? monsters[1] : monsters[0];
    ASSERT_EQ(two->monsterLife, 2);
    SetAnswer(*one, 12);
    SetAnswer(*two, 7);

    TapMonster(*one);
    TapMonster(*two);
    TypeNumber(13);  // a wrong attempt at the first question
    TypeNumber(12);
    EXPECT_EQ(outcome().right, 1) << "counted before the selection resolves";
    EXPECT_EQ(outcome().wrong, 1);
    EXPECT_EQ(outcome().beaten, 0);
    TypeNumber(7);
    harness_.StepFrames(2);
    EXPECT_EQ(outcome().right, 2);
    EXPECT_EQ(outcome().beaten, 1) << "only the monster that lost its last shield";

    TapMonster(*two);
    Answer(*two);
    harness_.StepFrames(2);
    EXPECT_EQ(outcome().right, 3);
    EXPECT_EQ(outcome().beaten, 2);
    ASSERT_TRUE(StepUntil([&] { return outcome().finished; }, 900));
    StepSeconds(manager().delayBeforeAnimation + 0.2);
    ASSERT_TRUE(manager().gameWinPanel->activeSelf());
    for (const GameManager::RoomStatsTexts& texts : manager().roomStatsTexts) {
        EXPECT_EQ(texts.seconds->text(), Figure(outcome().seconds, "seconds"));
        EXPECT_EQ(texts.right->text(), Figure(3, "right"));
        EXPECT_EQ(texts.wrong->text(), Figure(1, "wrong"));
        EXPECT_EQ(texts.beaten->text(), Figure(2, "beaten"));
    }
}

// The second room of three, whose level ends here with three stars.
class RoomOfThree : public BattleLevelHost {
  public:
    LevelSettingsData::Mode mode = LevelSettingsData::Mode::Adventure;
    std::string ReturnLevelName() override { return "Crypt of Sums"; }
    LevelSettingsData::Mode ReturnLevelMode() override { return mode; }
    void StartRun() override {}
    void AddRoomScore(std::int32_t) override {}
    void ChangeLevelScore() override {}
    void CompleteLevel() override { completed = true; }
    bool IsLevelOver() override { return true; }
    std::int32_t ReturnLevelMaxScore() override { return 1000; }
    std::int32_t ReturnPlayerRank(bool) override { return 4; }
    bool LogRecordFinished() override { return true; }
    std::int32_t ReturnRoomNumber() override { return 2; }
    std::int32_t ReturnRoomTotal() override { return 3; }
    std::int32_t ReturnLevelStars() override { return completed ? 3 : 0; }
    bool completed = false;
};

class RunHostTest : public BattleSceneTest {
  protected:
    RunHostTest() : level_(std::make_shared<RoomOfThree>()) { BattleSetup::SetHost(level_); }
    ~RunHostTest() override { BattleSetup::SetHost(nullptr); }
    std::shared_ptr<RoomOfThree> level_;
};

TEST_F(RunHostTest, TheHeaderShowsTheRoomOfTheRunAndSurvivalShowsNone) {
    room_.MonsterWaves = {Wave(Kind(1), 1)};
    StartBattle();
    EXPECT_EQ(manager().levelRoomText->text(), "Room 2 / 3");
    level_->mode = LevelSettingsData::Mode::Survival;
    StartBattle(LevelSettingsData::Mode::Survival);
    EXPECT_EQ(manager().levelRoomText->text(), "");
}

// The earned stars start hidden and grow in one after the other; the rest show
// dimmed from the start.
TEST_F(RunHostTest, TheLevelsLastPanelRevealsTheEarnedStarsOneByOne) {
    room_.MonsterWaves = {Wave(Kind(1), 1)};
    StartBattle();
    BaseMonster* m = WaitForMonsters(1).front();
    TapMonster(*m);
    Answer(*m);
    ASSERT_TRUE(StepUntil([&] { return outcome().finished; }, 600));
    auto& stars = manager().levelStars;
    ASSERT_EQ(stars.size(), 5u);
    ASSERT_TRUE(StepUntil([&] { return stars[0]->gameObject()->activeInHierarchy(); }, 300));
    auto scale = [&](size_t i) { return stars[i]->transform()->localScale().x; };
    EXPECT_EQ(scale(0), 0.0f);
    ASSERT_TRUE(StepUntil([&] { return scale(0) >= 1.0f; }, 300));
    EXPECT_LT(scale(2), 1.0f) << "the third star follows the first";
    ASSERT_TRUE(StepUntil([&] { return scale(2) >= 1.0f; }, 300));
    StepSeconds(1.0);  // past the pop's overshoot
    for (size_t i = 0; i < 5; ++i) {
        const bool earned = i < 3;
        EXPECT_EQ(stars[i]->color(), earned ? manager().starEarnedColor : manager().starMissedColor)
            << "star " << i + 1;
        EXPECT_FLOAT_EQ(scale(i), 1.0f);
    }
}

}  // namespace
}  // namespace Korvane::Cryptsum::testing

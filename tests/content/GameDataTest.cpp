/*
 * Loads the shipped data and checks what the game receives: levels and rooms found by name and
 * linked by pointers, filled tables, one shared set for the process, and the choice of the assets
 * folder. The shared set and the environment variable outlive a single test, so the tests that
 * touch them must set up or restore what they rely on.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "content/AssetPaths.h"
#include "content/GameData.h"

using namespace Korvane::Cryptsum;

namespace {

const std::filesystem::path kAssets = CRYPTSUM_TEST_ASSETS_DIR;

std::string Problems(const GameData::LoadResult& result) {
    std::string text;
    for (const auto& p : result.problems) text += p.ToString() + "\n";
    return text;
}

}  // namespace

TEST(GameData, ShippedSetLoadsWithLinkedRoomsAndLevels) {
    auto result = GameData::Load(kAssets);
    ASSERT_TRUE(result.Ok()) << Problems(result);
    GameData& data = *result.data;

    LevelSettingsData* adventure = data.FindLevel("Adventure_1");
    ASSERT_NE(adventure, nullptr);
    EXPECT_EQ(adventure->LevelMode, LevelSettingsData::Mode::Adventure);
    EXPECT_EQ(adventure->TotalRooms, 1);
    ASSERT_EQ(adventure->FirstRoom.size(), 1u);
    RoomData* first = adventure->FirstRoom[0];
    ASSERT_EQ(first->NextRoom.size(), 1u);
    // Compares addresses: the link must lead to the set's own room, not to an equal copy, or
    // run-time changes to one would be missing from the other.
    EXPECT_EQ(first->NextRoom[0], data.FindRoom("Adventure_1_Room2"));
    EXPECT_NE(adventure->sceneryData, nullptr);
    EXPECT_EQ(LevelSettingsData::ModeName(adventure->LevelMode), "Adventure");

    ASSERT_NE(data.FindLevel("Survival_1"), nullptr);
    LevelSettingsData* training = data.FindLevel("Training");
    ASSERT_NE(training, nullptr);
    EXPECT_TRUE(training->FirstRoom[0]->IsTraining);
    EXPECT_FALSE(training->FirstRoom[0]->MonsterWaves.at(0).MonsterTypes.empty());

    EXPECT_EQ(data.FindLevel("Nowhere"), nullptr);
    // maxLife is an exclusive limit, so with equal values there would be no life left to choose.
    EXPECT_GT(data.MonsterDifficulty().maxLife, data.MonsterDifficulty().minLife);
    EXPECT_GT(data.OutlineColors().sumOutlineColor.a, 0.0f);
    EXPECT_FALSE(data.RankNamesText().empty());
    EXPECT_FALSE(data.SurvivalLevels().empty());
    EXPECT_FALSE(data.AdventureLevels().empty());
}

// The second load names a folder that does not exist and must still succeed, which proves that
// nothing is read again and the set in memory stays. The 42 written here remains in the shared set
// for the rest of the process.
TEST(GameData, SharedSetIsLoadedOnceAndKeepsRunTimeChanges) {
    std::vector<DataProblem> problems;
    ASSERT_TRUE(GameData::LoadShared(kAssets, &problems));
    EXPECT_TRUE(problems.empty());
    GameData* shared = GameData::Shared();
    ASSERT_NE(shared, nullptr);
    RoomData* training = shared->FindLevel("Training")->FirstRoom[0];
    training->DelayBetweenMonsterWaves = 42.0f;  // as the training screen would
    EXPECT_TRUE(GameData::LoadShared("/no/such/folder"));
    EXPECT_EQ(GameData::Shared(), shared);
    EXPECT_EQ(GameData::Shared()->FindLevel("Training")->FirstRoom[0]->DelayBetweenMonsterWaves,
              42.0f);
}

TEST(AssetPaths, EnvironmentOverridesTheBuiltInFolder) {
    // Cleared first because the variable may be inherited from the shell that runs the tests.
    unsetenv("CRYPTSUM_ASSETS");
    EXPECT_EQ(AssetPaths::AssetsDirectory(), AssetPaths::BuiltInAssetsDirectory());
    EXPECT_TRUE(std::filesystem::exists(AssetPaths::BuiltInAssetsDirectory() / "data"));
    setenv("CRYPTSUM_ASSETS", "/tmp/elsewhere", 1);
    EXPECT_EQ(AssetPaths::AssetsDirectory(), std::filesystem::path("/tmp/elsewhere"));
    // A variable that is set but empty must count as not set, otherwise the assets path would be
    // empty.
    setenv("CRYPTSUM_ASSETS", "", 1);
    EXPECT_EQ(AssetPaths::AssetsDirectory(), AssetPaths::BuiltInAssetsDirectory());
    unsetenv("CRYPTSUM_ASSETS");
}

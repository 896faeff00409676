#include <gtest/gtest.h>

#include "LevelsFixture.h"
#include "content/AssetPaths.h"
#include "content/GameData.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "framework/core/PlayerController.h"
#include "levels/LockedLevelHint.h"
#include "scenes/RoomMenuScene.h"

namespace Korvane::Cryptsum::testing {

// A tap on a locked level's card shakes it and says which level opens it, for a
// while; the card comes back to its place and its line to what it said.
TEST_F(LevelsTest, ATapOnALockedLevelShakesItsCardAndSaysWhatOpensIt) {
    for (const auto mode :
         {LevelSettingsData::Mode::Adventure, LevelSettingsData::Mode::Survival}) {
        SCOPED_TRACE(std::string(LevelSettingsData::ModeName(mode)));
        if (!GameData::Shared()) {
            ASSERT_TRUE(GameData::LoadShared(AssetPaths::AssetsDirectory()));
        }
        harness_.Register(LevelManager::kMenuScene, RoomMenuScene::Build);
        OpenMenu();
        LockedLevelHint* hint = nullptr;
        for (LockedLevelHint* h : engine::FindObjectsOfType<LockedLevelHint>())
            if (!hint && h->level && h->level->LevelMode == mode &&
                !LevelManager::IsUnlocked(*h->level))
                hint = h;
        if (!hint) continue;  // every level of this mode is open to a new player
        engine::Text* detail = hint->detail.get();
        ASSERT_NE(detail, nullptr);
        const std::string before = detail->text();
        auto* card = hint->GetComponent<engine::RectTransform>();
        const glm::vec2 home = card->anchoredPosition();

        ui_.TapElement(*card);
        const std::string expected = LockedLevelHint::Message(*hint->level, GameData::Shared());
        EXPECT_EQ(detail->text(), expected);
        EXPECT_EQ(expected.rfind("Clear ", 0), 0u) << expected;
        harness_.StepSeconds(0.1);
        EXPECT_NE(card->anchoredPosition(), home) << "the card does not shake";
        EXPECT_EQ(ActiveScene(), LevelManager::kMenuScene) << "a locked level started";

        harness_.StepSeconds(hint->seconds + 0.2);
        EXPECT_EQ(card->anchoredPosition(), home);
        EXPECT_EQ(detail->text(), before);
    }
}

}  // namespace Korvane::Cryptsum::testing

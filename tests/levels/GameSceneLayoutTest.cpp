// The battle scene's interface at window shapes other than the phone's.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "battle/BattleKeyboard.h"
#include "battle/BattleSetup.h"
#include "content/AssetPaths.h"
#include "content/GameData.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "framework/core/PlayerController.h"
#include "scenes/GameScene.h"
#include "support/SceneHarness.h"

namespace Korvane::Cryptsum::testing {

// Every key of the battle keyboard lies inside its panel, apart from the others,
// at any aspect; at the default portrait window they keep a finger's size.
TEST(GameSceneLayout, KeyboardKeysStayInsideTheirPanelAtAnyAspect) {
    struct Case {
        glm::vec2 screen;
        float minKeyHeight;  // pixels; 0 where only the fit is checked
    };
    const Case cases[] = {
        {{450.0f, 800.0f}, 48.0f}, {{1080.0f, 1920.0f}, 115.0f}, {{1280.0f, 720.0f}, 0.0f},
        {{800.0f, 450.0f}, 0.0f},  {{2400.0f, 1080.0f}, 0.0f},   {{600.0f, 600.0f}, 0.0f},
    };
    Selvo::PlayerController::UseMemoryStores();
    BattleSetup::Configure(nullptr, LevelSettingsData::Mode::Adventure, "");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.screen.x)) + "x" + std::to_string(int(c.screen.y)));
        engine::testing::SceneHarness harness(1.0 / 60.0, c.screen);
        harness.Load(GameScene::kName, GameScene::Build);
        harness.StepFrames(2);
        auto* keyboard = engine::FindObjectOfType<BattleKeyboard>();
        ASSERT_NE(keyboard, nullptr);
        const engine::Rect panel = keyboard->GetComponent<engine::RectTransform>()->screenRect();
        std::vector<engine::Rect> keys;
        for (const auto& key : keyboard->keys) {
            ASSERT_TRUE(key);
            keys.push_back(key->GetComponent<engine::RectTransform>()->screenRect());
        }
        for (size_t i = 0; i < keys.size(); ++i) {
            const engine::Rect& key = keys[i];
            SCOPED_TRACE("key " + std::to_string(i));
            EXPECT_GE(key.xMin(), panel.xMin() - 0.5f);
            EXPECT_LE(key.xMax(), panel.xMax() + 0.5f);
            EXPECT_GE(key.yMin(), panel.yMin() - 0.5f);
            EXPECT_LE(key.yMax(), panel.yMax() + 0.5f);
            EXPECT_GE(key.height, c.minKeyHeight);
            for (size_t j = i + 1; j < keys.size(); ++j) {
                const bool apart = key.xMax() <= keys[j].xMin() || keys[j].xMax() <= key.xMin() ||
                                   key.yMax() <= keys[j].yMin() || keys[j].yMax() <= key.yMin();
                EXPECT_TRUE(apart) << "overlaps key " << j;
            }
        }
    }
}

// The measures of data/layout.json reach the battle screen: a data set whose
// keyboard band and header are moved lays the screen out there.
TEST(GameSceneLayout, LayoutDataPlacesTheKeyboardAndHeader) {
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::temp_directory_path() / ("cryptsum-layout-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy(AssetPaths::AssetsDirectory() / "data", dir / "data", fs::copy_options::recursive);
    fs::copy(AssetPaths::AssetsDirectory() / "tables", dir / "tables", fs::copy_options::recursive);
    const fs::path file = dir / fs::path(GameData::kLayoutFile);
    nlohmann::ordered_json layout = nlohmann::ordered_json::parse(std::ifstream(file));
    layout["Battle"]["KeyboardTop"] = 0.25;
    layout["Battle"]["HeaderBottom"] = 0.95;
    std::ofstream(file) << layout.dump(2);
    auto loaded = GameData::Load(dir);
    fs::remove_all(dir);
    ASSERT_TRUE(loaded.Ok());
    GameData::SetShared(std::move(loaded.data));

    Selvo::PlayerController::UseMemoryStores();
    BattleSetup::Configure(nullptr, LevelSettingsData::Mode::Adventure, "");
    engine::testing::SceneHarness harness(1.0 / 60.0, {450.0f, 800.0f});
    harness.Load(GameScene::kName, GameScene::Build);
    harness.StepFrames(2);
    auto* keyboard = engine::FindObjectOfType<BattleKeyboard>();
    ASSERT_NE(keyboard, nullptr);
    EXPECT_NEAR(keyboard->GetComponent<engine::RectTransform>()->screenRect().yMax(), 200.0f, 0.5f);
    engine::RectTransform* header = nullptr;
    for (auto* image : engine::FindObjectsOfType<engine::Image>())
        if (image->gameObject()->name() == "Header")
            header = image->GetComponent<engine::RectTransform>();
    ASSERT_NE(header, nullptr);
    // The header's band starts at 95% of the height (plus its small inset), above
    // where the shipped 93% puts it.
    EXPECT_GT(header->screenRect().yMin(), 0.94f * 800.0f);

    GameData::SetShared(nullptr);
}

}  // namespace Korvane::Cryptsum::testing

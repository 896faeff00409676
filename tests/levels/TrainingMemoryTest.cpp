// The training composer comes back as the player left it: after a run in the same
// process, and after a new launch over the same preference store, with stored
// values brought into the sliders' ranges and missing ones at the usual defaults.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "content/AssetPaths.h"
#include "content/GameData.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/PreferenceStore.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "framework/api/APIController.h"
#include "framework/core/PlayerController.h"
#include "levels/LevelManager.h"
#include "levels/TrainingSettings.h"
#include "records/AppController.h"
#include "scenes/GameScene.h"
#include "scenes/RoomMenuScene.h"
#include "services/presentation/DanceMummyButton.h"
#include "support/SceneHarness.h"
#include "support/UiHarness.h"

namespace Korvane::Cryptsum::testing {
namespace {

using SliderField = engine::Ref<engine::Slider> TrainingSettings::*;

// Every slider of the composer by its preference key.
const std::map<std::string, SliderField>& Sliders() {
    // Pointers to members let one table, built on first use, serve whichever composer is current,
    // since each visit to the menu makes a new one.
    static const std::map<std::string, SliderField> sliders = {
        {TrainingSettings::kSumsKey, &TrainingSettings::sumSlider},
        {TrainingSettings::kSubtractionsKey, &TrainingSettings::subtractionSlider},
        {TrainingSettings::kMultiplicationsKey, &TrainingSettings::multiplicationSlider},
        {TrainingSettings::kDivisionsKey, &TrainingSettings::divisionSlider},
        {TrainingSettings::kPowersKey, &TrainingSettings::exponentialSlider},
        {TrainingSettings::kWaveSecondsKey, &TrainingSettings::waveTimeSlider},
        {TrainingSettings::kSpawnSecondsKey, &TrainingSettings::monsterSpawnSlider},
        {TrainingSettings::kSpawnRiseKey, &TrainingSettings::monsterSpawnIncreaseSlider},
        {TrainingSettings::kSpeedKey, &TrainingSettings::monsterSpeedSlider},
        {TrainingSettings::kSpeedRiseKey, &TrainingSettings::monsterSpeedIncreaseSlider},
        {TrainingSettings::kMovementKey, &TrainingSettings::movePatternSlider},
    };
    return sliders;
}

// One launch of the game over the test's stores: a freshly loaded data set, a new
// engine, the first scene's level manager and the real menu on its training tab.
class TrainingMemoryTest : public ::testing::Test {
  protected:
    // The stores belong to the fixture and not to a launch, so what one launch writes is there for
    // the next.
    TrainingMemoryTest() { Selvo::PlayerController::UseStores(preferences_, credentials_); }
    // The engine goes down while the stores are still in place; then the controller is switched to
    // other stores, before the fixture's own are destroyed with its members.
    ~TrainingMemoryTest() override {
        ui_.reset();
        harness_.reset();
        Selvo::PlayerController::UseMemoryStores();
        AppController::ResetClassState();
        Selvo::APIController::ResetClassState();
    }

    // Acts as a program start inside one process: everything that could remember the sliders is
    // torn down or replaced, except the preference stores. Can be called repeatedly in a test.
    void Launch() {
        // The UI harness is built on the scene harness, so it has to go first.
        ui_.reset();
        harness_.reset();
        // Static state would otherwise survive from the former launch, which a real new process
        // would not have.
        AppController::ResetClassState();
        Selvo::APIController::ResetClassState();
        // Composing writes into the training room's data, so a data set kept from before could
        // bring the values back without the store. Loading it afresh leaves the store as the way
        // for them to return.
        auto loaded = GameData::Load(AssetPaths::AssetsDirectory());
        ASSERT_TRUE(loaded.data);
        GameData::SetShared(std::move(loaded.data));
        harness_.emplace();
        DanceMummyButton::gameStarted = true;  // the menu on its buttons
        ui_ = std::make_unique<engine::testing::UiHarness>(*harness_);
        harness_->Register(LevelManager::kBattleScene, GameScene::Build);
        harness_->Register(LevelManager::kMenuScene, RoomMenuScene::Build);
        // Created before the menu is opened, since the menu's start control relies on the manager
        // to load the battle.
        engine::GameObject::Create("LevelManager")->AddComponent<LevelManager>();
        OpenTraining();
    }

    // Loads the menu again even when it is already open, which also serves as leaving the composer
    // without a run. The old composer goes with its scene, so training_ is looked up anew here and
    // must not be held across a load.
    void OpenTraining() {
        harness_->Load(LevelManager::kMenuScene);
        harness_->StepFrames(2);
        ASSERT_TRUE(ui_->ClickButton(*Button(RoomMenuScene::kTrainingTab)));
        training_ = engine::FindObjectOfType<TrainingSettings>();
        ASSERT_NE(training_, nullptr);
    }

    static engine::Button* Button(const std::string& name) {
        for (engine::Button* button : engine::FindObjectsOfType<engine::Button>())
            if (button->gameObject()->name() == name) return button;
        return nullptr;
    }

    // Reads through the current composer, so a menu must have been opened before. A key missing
    // from the table makes at() throw.
    engine::Slider& Slider(const std::string& key) const {
        return *(training_->*Sliders().at(key));
    }

    // The drag takes a fraction of the slider's range: on a slider from 0 to 10, the value 4 is a
    // drag to 0.4. The check then makes sure the slider landed on the value itself, so later
    // comparisons start from a known state.
    void Drag(const std::string& key, float value) {
        engine::Slider& slider = Slider(key);
        ui_->DragSliderTo(slider,
                          (value - slider.minValue()) / (slider.maxValue() - slider.minValue()));
        ASSERT_FLOAT_EQ(slider.value(), value) << key;
    }

    // Takes all the sliders at once, so a comparison also catches a value that ended up under a
    // neighbouring key.
    std::map<std::string, float> Shown() const {
        std::map<std::string, float> values;
        for (const auto& [key, field] : Sliders()) values[key] = Slider(key).value();
        return values;
    }

    // Declared before the harnesses, and so destroyed after them.
    engine::MemoryPreferenceStore preferences_;
    engine::MemoryCredentialStore credentials_;
    // Optional so that a test can take the engine down and build another within its own body.
    std::optional<engine::testing::SceneHarness> harness_;
    std::unique_ptr<engine::testing::UiHarness> ui_;
    // Not owned: it points into the loaded menu scene and is renewed by OpenTraining.
    TrainingSettings* training_ = nullptr;
};

// Checks three ways back to the composer in turn: after starting a run, after leaving without one,
// and after a new launch. Each step builds on the values left by the one before.
TEST_F(TrainingMemoryTest, ComesBackAsLeftAfterARunAndAfterANewLaunch) {
    Launch();
    // Every slider away from where the shipped room puts it.
    const std::map<std::string, float> composed = {
        {TrainingSettings::kSumsKey, 0.0f},
        {TrainingSettings::kSubtractionsKey, 4.0f},
        {TrainingSettings::kMultiplicationsKey, 7.0f},
        {TrainingSettings::kDivisionsKey, 2.0f},
        {TrainingSettings::kPowersKey, 9.0f},
        {TrainingSettings::kWaveSecondsKey, 42.0f},
        {TrainingSettings::kSpawnSecondsKey, 8.0f},
        {TrainingSettings::kSpawnRiseKey, 35.0f},
        {TrainingSettings::kSpeedKey, 3.0f},
        {TrainingSettings::kSpeedRiseKey, 15.0f},
        {TrainingSettings::kMovementKey, 1.0f},
    };
    // Read before the first drag, while the store has been given nothing by this test.
    const std::map<std::string, float> defaults = Shown();
    for (const auto& [key, value] : composed) {
        // A value equal to its default would come back even if nothing were remembered.
        ASSERT_NE(defaults.at(key), value) << key << " would prove nothing";
        Drag(key, value);
    }

    // A run of the composed room, then back to the menu.
    ASSERT_TRUE(ui_->ClickButton(*Button("StartTraining")));
    // Reaching the battle scene is enough; the run need not be played out before the menu is
    // opened again.
    ASSERT_TRUE(harness_->StepUntil([] {
        return engine::SceneManager::GetActiveScene().name() == LevelManager::kBattleScene;
    }));
    OpenTraining();
    EXPECT_EQ(Shown(), composed) << "after a run";

    // Moved again and left without starting.
    Drag(TrainingSettings::kPowersKey, 1.0f);
    // One slider differs from the composed run, so the next comparison fails if values are kept
    // solely when a run starts.
    std::map<std::string, float> left = composed;
    left[TrainingSettings::kPowersKey] = 1.0f;
    OpenTraining();
    EXPECT_EQ(Shown(), left) << "after leaving without a run";

    // From here the values can come from the stores alone, as the engine, the data set and the
    // composer are all new.
    Launch();
    EXPECT_EQ(Shown(), left) << "after a new launch";
}

// The first launch supplies the defaults, so the test does not repeat the shipped room's numbers.
TEST_F(TrainingMemoryTest, StoredValuesAreClampedAndMissingOnesAreTheDefaults) {
    Launch();
    const std::map<std::string, float> defaults = Shown();

    // Written straight into the store, past the sliders, which could not be dragged out of their
    // range. One value lies above the range, one below it, and the third inside it.
    preferences_.SetFloat(TrainingSettings::kWaveSecondsKey, 500.0f);
    preferences_.SetFloat(TrainingSettings::kDivisionsKey, -3.0f);
    preferences_.SetFloat(TrainingSettings::kSpawnSecondsKey, 4.0f);
    Launch();
    // Starts from the defaults, so the eight sliders whose keys were not written are checked too:
    // 500 becomes 60, -3 becomes 0, and 4 stays as stored.
    std::map<std::string, float> expected = defaults;
    expected[TrainingSettings::kWaveSecondsKey] = 60.0f;  // the slider's top
    expected[TrainingSettings::kDivisionsKey] = 0.0f;     // off
    expected[TrainingSettings::kSpawnSecondsKey] = 4.0f;
    EXPECT_EQ(Shown(), expected);
}

}  // namespace
}  // namespace Korvane::Cryptsum::testing

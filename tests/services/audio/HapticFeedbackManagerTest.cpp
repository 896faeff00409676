/*
 * Tests the manager that turns game events into vibrations, using a recorder in place of the
 * device and a harness that steps frames of a quarter second. A long vibration opens a one-second
 * window in which impacts are dropped, so the tests step to either side of its end and compare the
 * recorded calls. The last test covers which manager holds the static Instance.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/GameObject.h"
#include "engine/RecordingHaptics.h"
#include "engine/Time.h"
#include "services/audio/HapticFeedbackManager.h"
#include "support/SceneHarness.h"

namespace {

using Kind = engine::RecordingHaptics::Kind;

class HapticFeedbackManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Haptics::SetCurrent(haptics_);
        harness_.Load("GameScene", [this](engine::Scene&) {
            manager_ = engine::GameObject::Create("Haptics")->AddComponent<HapticFeedbackManager>();
        });
    }
    // The current device is global state that outlives the fixture, so the recorder is detached
    // after each test.
    void TearDown() override { engine::Haptics::SetCurrent(nullptr); }

    std::shared_ptr<engine::RecordingHaptics> haptics_ =
        std::make_shared<engine::RecordingHaptics>();
    // Four steps make one second, and 0.25 is exact in binary, so the window ends on a frame edge.
    engine::testing::SceneHarness harness_{0.25};
    HapticFeedbackManager* manager_ = nullptr;
};

TEST_F(HapticFeedbackManagerTest, ImpactsAreSilentForOneRealSecondAfterAShieldBreaks) {
    manager_->LightVibration();
    manager_->MediumVibration();
    manager_->HeavyVibration();
    manager_->DefaultVibration();
    EXPECT_TRUE(manager_->isVibrating);

    // Sudden death freezes the game; the long vibration still runs on real time.
    engine::Time::setTimeScale(0.0f);
    harness_.StepFrames(3);  // 0.75 s
    manager_->LightVibration();
    manager_->HeavyVibration();
    harness_.StepFrames();  // 1 s
    EXPECT_FALSE(manager_->isVibrating);
    EXPECT_FALSE(manager_->defaultVibrationRoutine.IsRunning());
    manager_->LightVibration();

    // The light and heavy impacts asked for at 0.75 s are missing; the last Light came after the
    // window had closed.
    EXPECT_EQ(haptics_->calls(), (std::vector<Kind>{Kind::Light, Kind::Medium, Kind::Heavy,
                                                    Kind::Vibrate, Kind::Light}));
}

TEST_F(HapticFeedbackManagerTest, EachLongVibrationRestartsTheSecond) {
    manager_->DefaultVibration();
    harness_.StepFrames(3);
    manager_->DefaultVibration();
    harness_.StepFrames(3);  // 1.5 s after the first, 0.75 s after the second
    EXPECT_TRUE(manager_->isVibrating);
    manager_->LightVibration();
    // The fourth frame since the second call completes its second. The impact just before it fell
    // inside the window and is not recorded.
    harness_.StepFrames();
    EXPECT_FALSE(manager_->isVibrating);
    EXPECT_EQ(haptics_->calls(), (std::vector<Kind>{Kind::Vibrate, Kind::Vibrate}));
}

TEST_F(HapticFeedbackManagerTest, OneManagerPerRoom) {
    EXPECT_EQ(HapticFeedbackManager::Instance.get(), manager_);
    // A Ref, unlike a plain pointer, can be tested after its component is destroyed, which the
    // check below relies on.
    engine::Ref<HapticFeedbackManager> copy(
        engine::GameObject::Create("Copy")->AddComponent<HapticFeedbackManager>());
    harness_.StepFrames();
    EXPECT_FALSE(copy);
    EXPECT_EQ(HapticFeedbackManager::Instance.get(), manager_);

    // The next room's manager takes over once this one has gone with its scene.
    HapticFeedbackManager* next = nullptr;
    harness_.Load("GameScene", [&](engine::Scene&) {
        next = engine::GameObject::Create("Haptics")->AddComponent<HapticFeedbackManager>();
    });
    EXPECT_EQ(HapticFeedbackManager::Instance.get(), next);
}

}  // namespace

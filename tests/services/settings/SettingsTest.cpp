#include <gtest/gtest.h>

#include <memory>

#include "engine/AudioMixer.h"
#include "engine/GameObject.h"
#include "engine/RecordingDeviceServices.h"
#include "framework/core/PlayerController.h"
#include "services/settings/OpenURL.h"
#include "services/settings/SettingsMenu.h"
#include "services/settings/ShareButton.h"
#include "support/LogCapture.h"
#include "support/SceneHarness.h"
#include "support/UiHarness.h"

using engine::testing::UiHarness;
using Korvane::Selvo::PlayerController;

namespace {

// A settings screen as a scene builds it: three decibel sliders and the
// notifications toggle, switched on, over a mixer at its own levels.
class SettingsMenuTest : public ::testing::Test {
  protected:
    // Runs before each test, as every test gets its own fixture, and keeps the preferences in
    // memory. The first-visit test depends on finding no stored levels.
    SettingsMenuTest() { PlayerController::UseMemoryStores(); }

    // Builds the screen inside a scene build, so the menu wakes with its fields set.
    SettingsMenu* Open() {
        // Each call loads a new scene with new widgets, so a menu pointer from an earlier call
        // must be replaced by the returned one.
        SettingsMenu* menu = nullptr;
        harness.Load("Settings", [&](engine::Scene&) { menu = Build(); });
        harness.StepFrames(2);
        return menu;
    }

    SettingsMenu* Build() {
        engine::Canvas* canvas = UiHarness::MakeCanvas();
        engine::GameObject* root = engine::GameObject::Create("Settings", canvas->transform());
        auto* menu = root->AddComponent<SettingsMenu>();
        menu->audioMixer = mixer;
        float y = 200.0f;
        // Lays the sliders out from top to bottom at y = 200, 80 and -40, which leaves the toggle
        // at -160. They must not overlap, because the tests drag and tap at screen positions.
        for (auto* slot : {&menu->masterSlider, &menu->soundsSlider, &menu->musicSlider}) {
            engine::RectTransform* area =
                UiHarness::MakeElement(canvas->transform(), "Slider", {0.0f, y}, {600.0f, 60.0f});
            auto* slider = area->gameObject()->AddComponent<engine::Slider>();
            slider->setMinValue(SettingsMenu::kSliderMinimumDb);
            slider->setMaxValue(SettingsMenu::kSliderMaximumDb);
            *slot = slider;
            y -= 120.0f;
        }
        engine::RectTransform* box =
            UiHarness::MakeElement(canvas->transform(), "Toggle", {0.0f, y}, {80.0f, 80.0f});
        auto* toggle = box->gameObject()->AddComponent<engine::Toggle>();
        toggle->setIsOn(true);
        menu->notficationsToggle = toggle;
        return menu;
    }

    // Declared before `ui`, which is built from it; members are constructed in this order.
    engine::testing::SceneHarness harness{1.0 / 60.0, {1080.0f, 1920.0f}};
    UiHarness ui{harness};
    std::shared_ptr<engine::AudioMixer> mixer = engine::AudioMixer::CreateDefault();
};

TEST_F(SettingsMenuTest, FirstVisitStoresTheMixerLevelsAndOnWithTheToggleAsBuilt) {
    // A level other than the default 0 shows that the first visit reads the mixer rather than
    // writing a fixed value.
    mixer->SetFloat("MusicVolume", -12.0f);
    SettingsMenu* menu = Open();
    EXPECT_FLOAT_EQ(PlayerController::GetFloat("MasterVolume"), 0.0f);
    EXPECT_FLOAT_EQ(PlayerController::GetFloat("SoundsVolume"), 0.0f);
    EXPECT_FLOAT_EQ(PlayerController::GetFloat("MusicVolume"), -12.0f);
    EXPECT_FLOAT_EQ(menu->musicSlider->value(), -12.0f);
    EXPECT_EQ(PlayerController::GetPref("Notifications"), "ON");
    EXPECT_TRUE(menu->notficationsToggle->isOn());
}

TEST_F(SettingsMenuTest, TheMusicSliderSetsTheMixerAtOnceAndItsLowestStopSilences) {
    SettingsMenu* menu = Open();
    ui.DragSliderTo(*menu->musicSlider, 0.5f);
    // Read back from the slider, since a drag ends on a pixel and need not hit the exact middle.
    const float value = menu->musicSlider->value();
    EXPECT_LT(value, -5.0f);
    float level = 0.0f;
    ASSERT_TRUE(mixer->GetFloat("MusicVolume", level));
    EXPECT_FLOAT_EQ(level, value);
    EXPECT_FLOAT_EQ(PlayerController::GetFloat("MusicVolume"), value);

    // At the lowest stop the two records part: the preference keeps the slider's own minimum,
    // while the mixer gets the silent level, at which the gain is 0.
    menu->musicSlider->setValue(SettingsMenu::kSliderMinimumDb);
    ASSERT_TRUE(mixer->GetFloat("MusicVolume", level));
    EXPECT_FLOAT_EQ(level, SettingsMenu::kSilentDb);
    EXPECT_FLOAT_EQ(PlayerController::GetFloat("MusicVolume"), SettingsMenu::kSliderMinimumDb);
    EXPECT_FLOAT_EQ(mixer->FindGroup("Music")->Gain(), 0.0f);

    // Reopened, the slider and the mixer come back as they were left.
    mixer = engine::AudioMixer::CreateDefault();
    // The mixer was just replaced by one at default levels, so the values checked next can only
    // come from the stored preference.
    menu = Open();
    EXPECT_FLOAT_EQ(menu->musicSlider->value(), SettingsMenu::kSliderMinimumDb);
    ASSERT_TRUE(mixer->GetFloat("MusicVolume", level));
    EXPECT_FLOAT_EQ(level, SettingsMenu::kSilentDb);
}

TEST_F(SettingsMenuTest, NotificationsSwitchedOffShowOffWhenReopened) {
    SettingsMenu* menu = Open();
    ui.TapElement(*menu->notficationsToggle);
    EXPECT_EQ(PlayerController::GetPref("Notifications"), "OFF");
    // The screen is built with its toggle on again, so finding it off shows that the stored "OFF"
    // was applied, and the last check that building did not overwrite it.
    menu = Open();
    EXPECT_FALSE(menu->notficationsToggle->isOn());
    EXPECT_EQ(PlayerController::GetPref("Notifications"), "OFF");
}

class ShareButtonTest : public ::testing::Test {
  protected:
    // `sheet` is a member and so already exists when this body runs. It is installed before any
    // button is made, because a button checks for sharing support early on.
    ShareButtonTest() { engine::ShareSheet::SetCurrent(sheet); }
    ~ShareButtonTest() override { engine::ShareSheet::SetCurrent(nullptr); }

    // The message and toast are set before the first frame is stepped. The toast starts hidden, so
    // seeing it active later means that a share turned it on.
    ShareButton* Make(const std::string& message) {
        engine::Canvas* canvas = UiHarness::MakeCanvas();
        auto* button =
            engine::GameObject::Create("Share", canvas->transform())->AddComponent<ShareButton>();
        button->_androidMessage = message;
        engine::GameObject* toast = engine::GameObject::Create("Toast", canvas->transform());
        button->toast = toast->AddComponent<engine::Text>();
        toast->SetActive(false);
        harness.StepFrames(1);
        return button;
    }

    std::shared_ptr<engine::RecordingShareSheet> sheet =
        std::make_shared<engine::RecordingShareSheet>();
    engine::testing::SceneHarness harness;
};

TEST_F(ShareButtonTest, SharesTheInvitationOrTheFallbackAndConfirmsForAWhile) {
    sheet->confirmation = "Invitation copied";
    engine::testing::LogCapture log;
    ShareButton* button = Make("");
    // An empty message selects the fallback text.
    button->ShareClicked();
    ASSERT_EQ(sheet->shared.size(), 1u);
    EXPECT_EQ(sheet->shared[0], std::vector<std::string>{ShareButton::kFallbackMessage});
    EXPECT_TRUE(log.Contains("Share: success"));
    EXPECT_TRUE(button->toast->gameObject()->activeSelf());
    EXPECT_EQ(button->toast->text(), "Invitation copied");
    // Steps a little past the toast's time, so the check does not hang on the exact frame where it
    // ends.
    harness.StepSeconds(button->toastSeconds + 0.1);
    EXPECT_FALSE(button->toast->gameObject()->activeSelf());

    button->_androidMessage = "Join me: https://example.org/cryptsum";
    // The confirmation text is still set, so the toast staying hidden is due to the failure and
    // not to a lack of text.
    sheet->succeeds = false;
    button->ShareClicked();
    EXPECT_EQ(sheet->shared.back(), std::vector<std::string>{button->_androidMessage});
    EXPECT_TRUE(log.Contains("Share: failed"));
    EXPECT_FALSE(button->toast->gameObject()->activeSelf());
}

TEST_F(ShareButtonTest, HidesWhereNothingCanShare) {
    // Must come before `Make`, whose single frame is when the button hides itself.
    sheet->supported = false;
    ShareButton* button = Make("hello");
    EXPECT_FALSE(button->gameObject()->activeSelf());
}

TEST(OpenURLTest, OpensOnlyWebAddresses) {
    auto browser = std::make_shared<engine::RecordingBrowser>();
    engine::Browser::SetCurrent(browser);
    struct Case {
        const char* url;
        bool opened;
    };
    const Case cases[] = {
        {"https://example.org/events?id=3&code=a%20b", true},
        {"http://localhost:8080/events", true},
        {"HTTPS://Example.org/", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.org/", false},
        {"mailto:someone@example.org", false},
        {"https://", false},
        {"example.org", false},
        {"", false},
        {"https://exa mple.org/", false},
        {"-x https://example.org", false},
    };
    engine::testing::LogCapture log;
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        EXPECT_EQ(OpenURL::OpenWebsite(c.url), c.opened) << c.url;
        if (c.opened) expected.push_back(c.url);
    }
    // Compares the whole list, so accepted addresses must arrive unchanged and in table order, and
    // no refused one may appear among them.
    EXPECT_EQ(browser->opened, expected);
    EXPECT_TRUE(log.Contains("refused to open a link"));
    engine::Browser::SetCurrent(nullptr);
}

}  // namespace

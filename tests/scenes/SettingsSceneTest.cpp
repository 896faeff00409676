// The settings screen as the game builds it, the main menu's gear and share
// buttons, and what each stored choice changes in the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/GameScreenFeedback.h"
#include "content/AssetPaths.h"
#include "content/GameData.h"
#include "engine/AudioDevice.h"
#include "engine/AudioMixer.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/RecordingAudioDevice.h"
#include "engine/RecordingDeviceServices.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/Slider.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "framework/core/PlayerController.h"
#include "questions/OutlineColorsData.h"
#include "scenes/RoomMenuScene.h"
#include "scenes/Scenes.h"
#include "scenes/SettingsScene.h"
#include "scenes/Style.h"
#include "services/audio/AudioCatalog.h"
#include "services/settings/PlayerOptions.h"
#include "services/settings/SettingsMenu.h"
#include "services/settings/ShareButton.h"
#include "support/SceneHarness.h"
#include "support/UiHarness.h"

namespace Korvane::Cryptsum::testing {

namespace {

using engine::testing::UiHarness;
using Selvo::PlayerController;

// The settings screen is driven by taps, drags and keys, and each choice is checked in up to three
// places: the stored preference, the live effect, and the state after a simulated relaunch. A
// relaunch means resetting the static choices and applying the store again, so only stored values
// can bring a choice back. The fixture shares one mixer between the screen and the audio manager,
// and a recording device keeps the gains the music was given. Its tests run in a portrait and a
// landscape window. The last tests stand apart and check reduced motion and, with colour
// arithmetic, the colour-blind palette.
template <typename T>
T* Find(const std::string& name) {
    // The first match is returned, and null when no component of this type has the name, so
    // callers check the result or rely on the screen having built it.
    for (T* component : engine::FindObjectsOfType<T>())
        if (component->gameObject()->name() == name) return component;
    return nullptr;
}

// Sets every class-wide choice back to the game's defaults.
void ResetChoices() {
    // With -1 no row has the focus, so the first Down press lands on the first row.
    SettingsScene::keyboardFocus = -1;
    engine::Screen::setFullScreen(false);
    GameScreenFeedback::reducedMotion = false;
    OutlineColorsData::useColorBlindSafe = false;
    kit::TextScale::factor = kit::TextScale::kNormal;
}

// The game's scenes over a recording audio device, with the audio manager
// playing the menu track through the game's mixer, as the first scene leaves it.
class SettingsSceneTest : public ::testing::TestWithParam<glm::vec2> {
  protected:
    SettingsSceneTest() : harness(1.0 / 60.0, GetParam()) {
        PlayerController::UseMemoryStores();
        ResetChoices();
        // The current device and share sheet are global. The fixture keeps its own pointers as
        // well, so that it can read what was recorded.
        engine::AudioDevice::SetCurrent(device);
        engine::ShareSheet::SetCurrent(sheet);
        catalog->music = {{"menu-theme", 120.0f}};
    }
    // The body runs before the members are destroyed, so the globals are cleared while the harness
    // and the recorders still exist.
    ~SettingsSceneTest() override {
        ResetChoices();
        engine::AudioDevice::SetCurrent(nullptr);
        engine::ShareSheet::SetCurrent(nullptr);
    }

    // Opens the settings screen the way the game registers it.
    void Open() {
        GameConfig config;
        // The audio manager below gets the same mixer, which is what lets a slider on the screen
        // reach the playing music.
        config.mixer = mixer;
        Scenes::RegisterAll(config);
        // Tests call Open more than once. Without this flag each call would add another audio
        // manager.
        if (!audioStarted) {
            audioStarted = true;
            harness.Load("Start", [this](engine::Scene&) {
                catalog->AddAudioManager(*engine::GameObject::Create("AudioManager"), mixer);
            });
            harness.StepFrames(1);
        }
        harness.Load(SettingsScene::kName);
        harness.StepFrames(2);
    }

    // Takes the first Play of the menu track. A result of 0 means that it was never played, so
    // tests that depend on the voice check for that first.
    engine::VoiceId MusicVoice() const {
        for (const auto& call : device->calls())
            if (call.kind == engine::RecordingAudioDevice::Kind::Play && call.clip == "menu-theme")
                return call.voice;
        return 0;
    }
    // The gains the music voice was given, in order.
    std::vector<float> MusicGains() const {
        // The value given with Play counts as the first gain. Stop calls are left out, as they set
        // none.
        std::vector<float> gains;
        for (const auto& call : device->calls())
            if (call.voice == MusicVoice() && call.kind != engine::RecordingAudioDevice::Kind::Stop)
                gains.push_back(call.value);
        return gains;
    }

    // The row's name is on the slider's parent, not on the slider itself, so Find cannot be used
    // here.
    engine::Slider* Slider(const std::string& row) {
        for (engine::Slider* slider : engine::FindObjectsOfType<engine::Slider>())
            if (slider->transform()->parent()->gameObject()->name() == row) return slider;
        return nullptr;
    }

    // Members are built in the order they are declared, so the harness must stay above the UI
    // helper that refers to it.
    engine::testing::SceneHarness harness;
    UiHarness ui{harness};
    std::shared_ptr<engine::RecordingAudioDevice> device =
        std::make_shared<engine::RecordingAudioDevice>();
    std::shared_ptr<engine::RecordingShareSheet> sheet =
        std::make_shared<engine::RecordingShareSheet>();
    std::shared_ptr<engine::AudioMixer> mixer = engine::AudioMixer::CreateDefault();
    std::shared_ptr<AudioCatalog> catalog = std::make_shared<AudioCatalog>();
    bool audioStarted = false;
};

TEST_P(SettingsSceneTest, FirstVisitStoresTheMixerLevelsAndNotificationsOffStaysOff) {
    // Set before the first visit, while the store is empty, so the screen has to take this level
    // from the mixer and not from a default.
    mixer->SetFloat("MusicVolume", -12.0f);
    Open();
    EXPECT_FLOAT_EQ(PlayerController::GetFloat("MasterVolume"), 0.0f);
    EXPECT_FLOAT_EQ(PlayerController::GetFloat("SoundsVolume"), 0.0f);
    EXPECT_FLOAT_EQ(PlayerController::GetFloat("MusicVolume"), -12.0f);
    ASSERT_NE(Slider("MusicVolume"), nullptr);
    EXPECT_FLOAT_EQ(Slider("MusicVolume")->value(), -12.0f);
    EXPECT_EQ(PlayerController::GetPref("Notifications"), "ON");
    engine::Toggle* notifications = Find<engine::Toggle>("Notifications");
    ASSERT_NE(notifications, nullptr);
    EXPECT_TRUE(notifications->isOn());

    ui.TapElement(*notifications);
    EXPECT_EQ(PlayerController::GetPref("Notifications"), "OFF");
    // The second visit must read the stored "OFF" and not write the first visit's "ON" over it.
    Open();
    EXPECT_FALSE(Find<engine::Toggle>("Notifications")->isOn());
}

TEST_P(SettingsSceneTest, TheMusicSliderChangesTheMixerTheStoreAndThePlayingMusicAsItMoves) {
    Open();
    ASSERT_NE(MusicVoice(), 0u);
    engine::Slider* music = Slider("MusicVolume");
    ASSERT_NE(music, nullptr);
    // Marks where the drag's gains begin, so the one set when the track started is not judged with
    // them.
    const size_t before = MusicGains().size();
    // From the top of the slider down to a quarter, a frame per step.
    ui.Drag(UiHarness::ScreenPoint(*music, {0.99f, 0.5f}),
            UiHarness::ScreenPoint(*music, {0.25f, 0.5f}), 6);
    const float db = music->value();
    EXPECT_LT(db, -20.0f);
    float level = 0.0f;
    ASSERT_TRUE(mixer->GetFloat("MusicVolume", level));
    EXPECT_FLOAT_EQ(level, db);
    EXPECT_FLOAT_EQ(PlayerController::GetFloat("MusicVolume"), db);

    // The playing track was turned down step by step while the finger moved,
    // and ends at the slider's level.
    const std::vector<float> gains = MusicGains();
    // The drag takes six steps, and at least three new gains prove that the music followed it
    // instead of jumping at the end.
    ASSERT_GE(gains.size(), before + 3);
    // Sorted by greater means that no gain is above the one before it; equal neighbours are
    // allowed.
    EXPECT_TRUE(std::is_sorted(gains.begin() + static_cast<long>(before), gains.end(),
                               std::greater<float>()));
    // Turns decibels into a linear gain: -20 dB gives 0.1 and 0 dB gives 1.
    EXPECT_NEAR(gains.back(), std::pow(10.0f, db / 20.0f), 1e-4f);

    // The bottom stop silences it.
    music->setValue(music->minValue());
    harness.StepFrames(1);
    // The lowest stop must give a gain of exactly 0, whereas the formula above would leave a small
    // positive one.
    EXPECT_FLOAT_EQ(MusicGains().back(), 0.0f);

    // At the next launch the first scene gives the mixer the stored levels.
    auto relaunched = engine::AudioMixer::CreateDefault();
    // This mixer has never seen the slider, so the level read from it below can only come from the
    // store.
    SettingsScene::ApplyStoredChoices(relaunched.get());
    ASSERT_TRUE(relaunched->GetFloat("MusicVolume", level));
    EXPECT_FLOAT_EQ(level, SettingsMenu::kSilentDb);
    ASSERT_TRUE(relaunched->GetFloat("MasterVolume", level));
    EXPECT_FLOAT_EQ(level, 0.0f);
}

// Each display and comfort choice: tapped on, it is stored, takes effect at once,
// and shows on (and is in effect again) after a new launch.
TEST_P(SettingsSceneTest, EachChoicePersistsAndTakesEffect) {
    // The check is a plain function pointer, so the lambdas in the table may capture nothing and
    // read static state only.
    struct Choice {
        const char* toggle;
        const char* key;
        bool (*inEffect)();
    };
    const Choice choices[] = {
        {"Fullscreen", PlayerOptions::kFullscreen, [] { return engine::Screen::fullScreen(); }},
        {"ReducedMotion", PlayerOptions::kReducedMotion,
         [] { return GameScreenFeedback::reducedMotion; }},
        {"ColorBlindOutlines", PlayerOptions::kColorBlindOutlines,
         [] { return OutlineColorsData::useColorBlindSafe; }},
        {"LargeText", PlayerOptions::kLargeText,
         [] { return kit::TextScale::factor == kit::TextScale::kLarge; }},
    };
    // The store is not cleared between passes, so choices tapped earlier stay on while later ones
    // are tested. Each toggle must still start off, which shows that one choice does not switch on
    // another.
    for (const Choice& choice : choices) {
        SCOPED_TRACE(choice.toggle);
        Open();
        engine::Toggle* toggle = Find<engine::Toggle>(choice.toggle);
        ASSERT_NE(toggle, nullptr);
        EXPECT_FALSE(toggle->isOn());
        ui.TapElement(*toggle);
        harness.StepFrames(2);
        EXPECT_EQ(PlayerController::GetPref(choice.key), "ON");
        EXPECT_TRUE(choice.inEffect());

        // A new launch: the class-wide choices start over, the first scene applies the store.
        ResetChoices();
        // The statics were just reset, so a choice in effect now was read from the store. No mixer
        // is passed, as these choices have nothing to do with sound.
        SettingsScene::ApplyStoredChoices(nullptr);
        EXPECT_TRUE(choice.inEffect());
        Open();
        // Found again by name, because the scene was loaded anew and the earlier pointer belongs
        // to the old screen.
        EXPECT_TRUE(Find<engine::Toggle>(choice.toggle)->isOn());
    }
}

TEST_P(SettingsSceneTest, LargeTextRebuildsTheScreenWithLargerReadingType) {
    Open();
    // The sizes are copied as numbers before the tap, because the rebuild replaces the text
    // objects they come from.
    const float footer = Find<engine::Text>("Footer")->fontSize();
    const float title = Find<engine::Text>("Title")->fontSize();
    ui.TapElement(*Find<engine::Toggle>("LargeText"));
    harness.StepFrames(2);
    // Reading text grows; the title, big already, stays.
    EXPECT_FLOAT_EQ(Find<engine::Text>("Footer")->fontSize(), footer * kit::TextScale::kLarge);
    EXPECT_FLOAT_EQ(Find<engine::Text>("Title")->fontSize(), title);
    EXPECT_TRUE(Find<engine::Toggle>("LargeText")->isOn());
}

TEST_P(SettingsSceneTest, F11SwitchesFullScreenAnywhereAndTheToggleFollows) {
    Open();
    // The object with the key handler is kept across scene loads, so F11 still works after the
    // settings scene replaces this one.
    harness.Load("Boot+", [](engine::Scene&) {
        engine::GameObject* controllers = engine::GameObject::Create("Controllers");
        engine::DontDestroyOnLoad(controllers);
        controllers->AddComponent<FullscreenKey>();
    });
    harness.Load(SettingsScene::kName);
    harness.StepFrames(1);
    harness.PressKey(engine::KeyCode::F11);
    EXPECT_TRUE(engine::Screen::fullScreen());
    EXPECT_EQ(PlayerController::GetPref(PlayerOptions::kFullscreen), "ON");
    // The key changes the screen mode behind the toggle's back, so the toggle gets a frame to
    // catch up.
    harness.StepFrames(1);
    EXPECT_TRUE(Find<engine::Toggle>("Fullscreen")->isOn());
    harness.PressKey(engine::KeyCode::F11);
    EXPECT_FALSE(engine::Screen::fullScreen());
    EXPECT_EQ(PlayerController::GetPref(PlayerOptions::kFullscreen), "OFF");
    harness.StepFrames(1);
    EXPECT_FALSE(Find<engine::Toggle>("Fullscreen")->isOn());
}

// By keyboard alone: Down to a row (its band lights), Left/Right move a slider,
// Return flips a switch; each as a tap would, stored at once.
TEST_P(SettingsSceneTest, TheKeyboardChoosesRowsMovesSlidersAndFlipsSwitches) {
    Open();
    // Every repeat is a key press of its own, so the focus or slider moves one step each time.
    auto pressTimes = [&](engine::KeyCode key, int times) {
        for (int i = 0; i < times; ++i) harness.PressKey(key);
    };
    pressTimes(engine::KeyCode::DownArrow, 2);  // Master, then Music
    // The focus band is an image named after its row with "Focus" added. Find gives null for a row
    // without one, so the pointer itself is the check.
    EXPECT_TRUE(Find<engine::Image>("MusicVolumeFocus"));
    EXPECT_FALSE(Find<engine::Image>("MasterVolumeFocus"));
    pressTimes(engine::KeyCode::LeftArrow, 3);
    // Three presses from 0 dB end at -6 dB, which makes one press worth 2 dB.
    EXPECT_FLOAT_EQ(Slider("MusicVolume")->value(), -6.0f);
    EXPECT_FLOAT_EQ(PlayerController::GetFloat("MusicVolume"), -6.0f);
    float level = 0.0f;
    ASSERT_TRUE(mixer->GetFloat("MusicVolume", level));
    EXPECT_FLOAT_EQ(level, -6.0f);

    pressTimes(engine::KeyCode::DownArrow, 3);  // Sounds, Notifications, Full screen
    harness.PressKey(engine::KeyCode::Return);
    EXPECT_TRUE(engine::Screen::fullScreen());
    EXPECT_EQ(PlayerController::GetPref(PlayerOptions::kFullscreen), "ON");
    // One row up from Full screen is Notifications, and Space flips it just as Return flipped the
    // row below.
    harness.PressKey(engine::KeyCode::UpArrow);
    harness.PressKey(engine::KeyCode::Space);
    EXPECT_EQ(PlayerController::GetPref("Notifications"), "OFF");
}

// Turned between portrait and landscape (full screen on a landscape display),
// the screen lays itself out again for the new shape, showing the same values.
TEST_P(SettingsSceneTest, TurningTheWindowLaysTheScreenOutAgain) {
    // Each comparison adds 0 or 1, so the result is the number of objects named "Column".
    auto columns = [] {
        int n = 0;
        for (engine::RectTransform* rect : engine::FindObjectsOfType<engine::RectTransform>())
            n += rect->gameObject()->name() == "Column";
        return n;
    };
    mixer->SetFloat("MusicVolume", -20.0f);
    Open();
    const bool landscape = GetParam().x > GetParam().y;
    // Landscape places the rows in two columns, while portrait uses no column objects at all.
    EXPECT_EQ(columns(), landscape ? 2 : 0);
    // Width and height are swapped, so 450 by 800 becomes 800 by 450 and each window shape is also
    // tested turning into the other.
    harness.engine().setScreenSize({GetParam().y, GetParam().x});
    harness.StepFrames(3);
    EXPECT_EQ(columns(), landscape ? 0 : 2);
    // The slider is looked up again after the new layout, and the level given before the first
    // visit must still be shown.
    EXPECT_FLOAT_EQ(Slider("MusicVolume")->value(), -20.0f);
}

TEST_P(SettingsSceneTest, TheMenuGearOpensTheScreenAndEscapeOrBackReturns) {
    // The menu needs the shared game data. Another test in the same process may have loaded it
    // already, so it is loaded only when absent.
    if (!GameData::Shared()) {
        ASSERT_TRUE(GameData::LoadShared(AssetPaths::AssetsDirectory()));
    }
    // Opening the settings first also registers the scenes, and the menu below is loaded by name
    // alone.
    Open();
    harness.Load(Scenes::kRoomMenu);
    harness.StepFrames(2);
    engine::Button* gear = Find<engine::Button>("SettingsButton");
    ASSERT_NE(gear, nullptr);
    ASSERT_TRUE(ui.ClickButton(*gear));
    harness.StepFrames(2);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), SettingsScene::kName);
    harness.PressKey(engine::KeyCode::Escape);
    harness.StepFrames(2);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), Scenes::kRoomMenu);

    // The menu was loaded again on the way back, so its button is searched for anew instead of
    // reusing the earlier pointer.
    ASSERT_TRUE(ui.ClickButton(*Find<engine::Button>("SettingsButton")));
    harness.StepFrames(2);
    ASSERT_TRUE(ui.ClickButton(*Find<engine::Button>("BackButton")));
    harness.StepFrames(2);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), Scenes::kRoomMenu);
}

TEST_P(SettingsSceneTest, TheMenuSharesTheInvitationAndConfirms) {
    if (!GameData::Shared()) {
        ASSERT_TRUE(GameData::LoadShared(AssetPaths::AssetsDirectory()));
    }
    // Chosen by the test, so finding it on the toast proves that the text came from the share
    // sheet.
    sheet->confirmation = "Invitation copied";
    Open();
    harness.Load(Scenes::kRoomMenu);
    harness.StepFrames(2);
    engine::Button* share = Find<engine::Button>("ShareButton");
    ASSERT_NE(share, nullptr);
    engine::GameObject* toast = share->GetComponent<ShareButton>()->toastRoot.get();
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->name(), "ShareToast");
    EXPECT_FALSE(toast->activeSelf());
    ASSERT_TRUE(ui.ClickButton(*share));
    // One click must share exactly once, with the default invitation as the only item.
    ASSERT_EQ(sheet->shared.size(), 1u);
    EXPECT_EQ(sheet->shared[0], std::vector<std::string>{GameConfig::kDefaultShareMessage});
    EXPECT_TRUE(toast->activeSelf());
    EXPECT_EQ(share->GetComponent<ShareButton>()->toast->text(), "Invitation copied");
    // Three simulated seconds are enough for the toast to hide itself.
    harness.StepSeconds(3.0);
    EXPECT_FALSE(toast->activeSelf());
}

// Runs every test of the fixture in both window shapes, and the suffix tells them apart in the
// results.
INSTANTIATE_TEST_SUITE_P(Windows, SettingsSceneTest,
                         ::testing::Values(glm::vec2{450.0f, 800.0f}, glm::vec2{800.0f, 450.0f}),
                         [](const auto& info) {
                             return info.param.x < info.param.y ? "Portrait" : "Landscape";
                         });

// With reduced motion the camera does not shake and the sudden-death banner
// appears at its full size at once instead of zooming in.
TEST(ReducedMotionTest, NoShakeAndTheBannerWithoutZoom) {
    engine::testing::SceneHarness harness;
    for (bool reduced : {false, true}) {
        SCOPED_TRACE(reduced);
        // Set before the scene is built, so the feedback object starts under the setting being
        // tested.
        GameScreenFeedback::reducedMotion = reduced;
        GameScreenFeedback* feedback = nullptr;
        engine::Transform* camera = nullptr;
        harness.Load("Battle", [&](engine::Scene&) {
            // The camera is left at the origin, so any other position later on is the work of the
            // shake.
            camera = engine::GameObject::Create("Main Camera")->transform();
            engine::Canvas* canvas = UiHarness::MakeCanvas();
            feedback = engine::GameObject::Create("Feedback")->AddComponent<GameScreenFeedback>();
            feedback->mainCamera = camera;
            feedback->suddenDeath =
                UiHarness::MakeElement(canvas->transform(), "SuddenDeath", {0, 0}, {800, 200})
                    ->gameObject()
                    ->AddComponent<engine::Image>();
        });
        harness.StepFrames(1);
        feedback->ScreenShake(1.0f, 0.5f, 10.0f);
        feedback->SuddenDeathStartsAnimation();
        // Few enough frames that, without reduced motion, the shake and the zoom are still under
        // way.
        harness.StepFrames(3);
        // Both sides are booleans: the camera must have moved when motion is normal and must not
        // have moved when it is reduced.
        EXPECT_EQ(camera->position() != glm::vec3(0.0f), !reduced);
        const float scale = feedback->suddenDeath->transform()->localScale().x;
        if (reduced)
            EXPECT_FLOAT_EQ(scale, 1.0f);
        else
            EXPECT_LT(scale, 1.0f);
    }
    // There is no fixture here to restore the static, so the test does it for those that follow.
    GameScreenFeedback::reducedMotion = false;
}

// The colour-blind palette, switched on, answers for every loaded colour set.
TEST(ColorBlindPaletteTest, ReplacesTheLoadedOutlineColours) {
    const std::array types = {MonstersData::SumsType::Sum, MonstersData::SumsType::Subtraction,
                              MonstersData::SumsType::Division,
                              MonstersData::SumsType::Multiplication,
                              MonstersData::SumsType::Exponential};
    OutlineColorsData loaded;
    // A colour of its own for division lets the last check tell the loaded set from the palette.
    loaded.divisionOutlineColor = {0.1f, 0.2f, 0.3f, 1.0f};
    OutlineColorsData::useColorBlindSafe = true;
    for (auto type : types) {
        EXPECT_EQ(loaded.ReturnOutlineColor(type),
                  OutlineColorsData::ColorBlindSafe().ReturnOutlineColor(type));
        EXPECT_EQ(loaded.ReturnDisabledOutlineColor(type),
                  OutlineColorsData::ColorBlindSafe().ReturnDisabledOutlineColor(type));
    }
    // Switched off before the final check, which shows that the loaded colours were only bypassed
    // and not overwritten.
    OutlineColorsData::useColorBlindSafe = false;
    EXPECT_EQ(loaded.ReturnOutlineColor(MonstersData::SumsType::Division),
              loaded.divisionOutlineColor);
}

// Every two outline colours stay far apart for normal sight and under full
// protanopia, deuteranopia and tritanopia, as simulated with the published
// matrices of Machado, Oliveira and Fernandes (2009, severity 1) on linear RGB;
// the distance is CIE76 delta E in CIELAB (D65). The palette measures 49.8 at its
// closest pair (deuteranopia); the loaded colours fall to about 6.
double Linear(double c) {
    // Decodes an sRGB channel to linear light, with a straight line near black and a power curve
    // above it. An encoded 0.5 becomes about 0.214.
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double Encoded(double c) {
    // A simulated colour can leave the range from 0 to 1. Pure blue under the protanopia matrix
    // gives a red of -0.204868, which becomes 0, and a blue of 1.051998, which becomes 1.
    c = std::clamp(c, 0.0, 1.0);
    return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
}
using Rgb = std::array<double, 3>;
using Matrix = std::array<Rgb, 3>;
Rgb Simulate(const Rgb& colour, const Matrix& m) {
    // The matrices apply to linear light, so the colour is decoded first and encoded again at the
    // end, the form Lab expects. Each matrix row adds up to about 1, so greys stay grey.
    Rgb linear{Linear(colour[0]), Linear(colour[1]), Linear(colour[2])};
    Rgb out{};
    for (size_t i = 0; i < 3; ++i)
        out[i] = Encoded(m[i][0] * linear[0] + m[i][1] * linear[1] + m[i][2] * linear[2]);
    return out;
}
Rgb Lab(const Rgb& colour) {
    const double r = Linear(colour[0]), g = Linear(colour[1]), b = Linear(colour[2]);
    // Dividing by the white point makes x, y and z about 1 for white, which gives a lightness of
    // 100 and almost no colour in the other two values.
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    // The cube root gives way to a straight line near black. At 0 the line gives 16/116, so the
    // lightness comes out as exactly 0.
    auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; };
    return {116.0 * f(y) - 16.0, 500.0 * (f(x) - f(y)), 200.0 * (f(y) - f(z))};
}
// Returns the smallest distance between two of the five outline colours. A null matrix stands for
// normal sight and skips the simulation.
double ClosestPair(const OutlineColorsData& colours, const Matrix* deficiency) {
    std::vector<Rgb> labs;
    // The numbers 0 to 4 are cast to the enum, so this loop relies on the five kinds of sums
    // having those values.
    for (int type = 0; type < 5; ++type) {
        const Rgba c = colours.ReturnOutlineColor(static_cast<MonstersData::SumsType>(type));
        const Rgb rgb{c.r, c.g, c.b};
        labs.push_back(Lab(deficiency ? Simulate(rgb, *deficiency) : rgb));
    }
    // Larger than any distance that can occur, so the first pair always replaces it.
    double closest = 1e9;
    // Starting the inner loop after i compares each pair once and never a colour with itself: 10
    // pairs for five colours.
    for (size_t i = 0; i < labs.size(); ++i)
        for (size_t j = i + 1; j < labs.size(); ++j)
            closest = std::min(closest, std::hypot(labs[i][0] - labs[j][0], labs[i][1] - labs[j][1],
                                                   labs[i][2] - labs[j][2]));
    return closest;
}

TEST(ColorBlindPaletteTest, StaysApartUnderTheThreeColourVisionDeficiencies) {
    const std::pair<const char*, Matrix> deficiencies[] = {
        {"protanopia",
         {{{0.152286, 1.052583, -0.204868},
           {0.114503, 0.786281, 0.099216},
           {-0.003882, -0.048116, 1.051998}}}},
        {"deuteranopia",
         {{{0.367322, 0.860646, -0.227968},
           {0.280085, 0.672501, 0.047413},
           {-0.011820, 0.042940, 0.968881}}}},
        {"tritanopia",
         {{{1.255528, -0.076749, -0.178779},
           {-0.078411, 0.930809, 0.147602},
           {0.004733, 0.691367, 0.303900}}}},
    };
    // Asked for directly, so the result does not depend on the static switch that the game uses.
    const OutlineColorsData& palette = OutlineColorsData::ColorBlindSafe();
    // The limit lies a little below the measured closest pair, so small changes to the palette
    // pass while two colours drifting together fail.
    EXPECT_GT(ClosestPair(palette, nullptr), 45.0);
    for (const auto& [name, matrix] : deficiencies)
        EXPECT_GT(ClosestPair(palette, &matrix), 45.0) << name;
    // Light enough for the dark corridor.
    for (int type = 0; type < 5; ++type) {
        const Rgba c = palette.ReturnOutlineColor(static_cast<MonstersData::SumsType>(type));
        // The first Lab value is lightness from 0 to 100. A mid grey of 0.5 in each channel has
        // about 53, so every outline must be nearly that light or lighter.
        EXPECT_GE(Lab({c.r, c.g, c.b})[0], 49.5) << type;
    }
}

}  // namespace

}  // namespace Korvane::Cryptsum::testing

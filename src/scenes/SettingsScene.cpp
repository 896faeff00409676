#include "scenes/SettingsScene.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "battle/GameScreenFeedback.h"
#include "engine/AudioMixer.h"
#include "engine/Button.h"
#include "engine/FocusNavigator.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/Slider.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "framework/core/SceneController.h"
#include "questions/OutlineColorsData.h"
#include "scenes/Kit.h"
#include "scenes/Scenes.h"
#include "services/RebuildWhenTurned.h"
#include "services/settings/PlayerOptions.h"
#include "services/settings/SettingsMenu.h"
#include "services/settings/ShareButton.h"

namespace Korvane::Cryptsum {

namespace {

using kit::Box;
using kit::Palette;
using kit::Type;

// The cards' measures in canvas units: one column in portrait, two side by side
// in landscape. The rows are a finger's tap tall at the smallest window.
constexpr float kHeader = 230.0f;  // the title band
constexpr float kFooter = 110.0f;  // the key hint under the cards
constexpr float kCardWidth = 900.0f;
constexpr float kHeading = 110.0f;
constexpr float kSliderRow = 130.0f;
constexpr float kToggleRow = 115.0f;
constexpr float kPadding = 30.0f;
constexpr float kSoundCard = kHeading + 3 * kSliderRow + kToggleRow + 2 * kPadding;
constexpr float kDisplayCard = kHeading + 4 * kToggleRow + 2 * kPadding;

// Keeps the full-screen toggle showing the request, which F11 changes too.
class FullscreenToggleSync : public engine::Behaviour {
  public:
    engine::Ref<engine::Toggle> toggle;

  protected:
    void Update() override {
        if (toggle && toggle->isOn() != engine::Screen::fullScreen())
            toggle->SetIsOnWithoutNotify(engine::Screen::fullScreen());
    }
};

bool Landscape() {
    return RebuildWhenTurned::IsLandscape();
}

// Keyboard use: Up and Down move the focus between the rows (a lit band behind
// the focused one), Left and Right move a focused slider by 2 dB, Return or Space
// flip a focused switch. The focus (SettingsScene::keyboardFocus) is kept for the
// process, so the screen built again (large text, a turned window) keeps it.
class SettingsKeys : public engine::Behaviour {
  public:
    struct Row {
        engine::Ref<engine::Slider> slider;
        engine::Ref<engine::Toggle> toggle;
        engine::Ref<engine::GameObject> band;
    };
    std::vector<Row> rows;
    static constexpr float kSliderStep = 2.0f;

  protected:
    void Start() override {
        // These rows read the arrows and Return themselves.
        engine::FocusNavigator::Claim(this);
        ShowFocus();
    }
    void Update() override {
        using engine::Input;
        using engine::KeyCode;
        const int count = static_cast<int>(rows.size());
        const int move =
            int(Input::GetKeyDown(KeyCode::DownArrow)) - int(Input::GetKeyDown(KeyCode::UpArrow));
        if (move != 0 && count > 0) {
            SettingsScene::keyboardFocus =
                SettingsScene::keyboardFocus < 0
                    ? 0
                    : std::clamp(SettingsScene::keyboardFocus + move, 0, count - 1);
            ShowFocus();
        }
        if (SettingsScene::keyboardFocus < 0 || SettingsScene::keyboardFocus >= count) return;
        const Row& row = rows[static_cast<size_t>(SettingsScene::keyboardFocus)];
        const int step = int(Input::GetKeyDown(KeyCode::RightArrow)) -
                         int(Input::GetKeyDown(KeyCode::LeftArrow));
        if (row.slider && step != 0)
            row.slider->setValue(row.slider->value() + kSliderStep * static_cast<float>(step));
        if (row.toggle &&
            (Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::Space) ||
             Input::GetKeyDown(KeyCode::KeypadEnter)))
            row.toggle->setIsOn(!row.toggle->isOn());
    }

  private:
    void ShowFocus() {
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].band)
                rows[i].band->SetActive(static_cast<int>(i) == SettingsScene::keyboardFocus);
    }
};

std::string VolumeText(float db) {
    return db <= SettingsMenu::kSliderMinimumDb ? std::string("Off")
                                                : fmt::format("{} dB", static_cast<int>(db));
}

// A raised card filling `parent`, with its heading; returns the card.
engine::Transform* AddCard(engine::Transform* parent, const std::string& name,
                           const std::string& heading) {
    engine::Image* card =
        kit::AddPanel(parent, name, Box::Fill(), Palette::kPanel, "ui/rounded:36");
    kit::AddLabel(card->transform(), "Heading", "<b>" + heading + "</b>",
                  {Type::kHeader, Palette::kTitle, engine::TextAnchor::MiddleLeft},
                  Box::Span({0, 1}, {1, 1}, {-80.0f, kHeading}, {0.0f, -kPadding - kHeading / 2}));
    return card->transform();
}

// The place of a row `height` tall under a card's heading, below `above` canvas
// units of earlier rows.
Box RowBox(float above, float height) {
    return Box::Span({0, 1}, {1, 1}, {-80.0f, height},
                     {0.0f, -kPadding - kHeading - above - height / 2});
}

// The lit band behind a row while the keyboard's focus is on it; hidden until then.
engine::GameObject* AddFocusBand(engine::Transform* card, const std::string& name, float above,
                                 float height) {
    // A warm glaze of the accent, under the row's own controls.
    constexpr engine::Color kFocusBand{Palette::kAccent.r, Palette::kAccent.g, Palette::kAccent.b,
                                       0.16f};
    Box box = RowBox(above, height);
    box.size += glm::vec2(40.0f, -10.0f);
    engine::GameObject* band =
        kit::AddPanel(card, name + "Focus", box, kFocusBand, "ui/rounded:24")->gameObject();
    band->SetActive(false);
    return band;
}

// A toggle row whose label starts just after its box, in line with the slider titles.
engine::Toggle* AddToggleRow(engine::Transform* card, const std::string& name,
                             const std::string& text, float above, bool on, SettingsKeys& keys) {
    engine::GameObject* band = AddFocusBand(card, name, above, kToggleRow);
    const kit::ToggleParts parts = kit::AddToggle(card, name, text, RowBox(above, kToggleRow), on);
    keys.rows.push_back({{}, parts.toggle, band});
    constexpr float kIndent = 115.0f;
    auto* label = parts.label->GetComponent<engine::RectTransform>();
    label->setAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    label->setSizeDelta({-kIndent, 0.0f});
    label->setAnchoredPosition({kIndent / 2, 0.0f});
    return parts.toggle;
}

void BuildSoundCard(engine::Transform* parent, const GameConfig& config, SettingsKeys& keys) {
    engine::Transform* card = AddCard(parent, "SoundCard", "Sound");
    auto* menu = card->gameObject()->AddComponent<SettingsMenu>();
    menu->audioMixer = config.mixer;
    const std::pair<const char*, engine::Ref<engine::Slider>*> rows[] = {
        {"Master", &menu->masterSlider},
        {"Music", &menu->musicSlider},
        {"Sounds", &menu->soundsSlider}};
    float above = 0.0f;
    for (const auto& [title, slot] : rows) {
        const std::string name = std::string(title) + "Volume";
        engine::GameObject* band = AddFocusBand(card, name, above, kSliderRow);
        *slot = kit::AddSliderRow(card, name, title, RowBox(above, kSliderRow),
                                  SettingsMenu::kSliderMinimumDb, SettingsMenu::kSliderMaximumDb,
                                  VolumeText)
                    .slider;
        keys.rows.push_back({*slot, {}, band});
        above += kSliderRow;
    }
    menu->notficationsToggle =
        AddToggleRow(card, "Notifications", "Notifications", above, true, keys);
}

// One stored on/off choice: the toggle shows the stored value and each change is
// stored and handed to `apply`.
engine::Toggle* AddChoice(engine::Transform* card, const std::string& name, const std::string& text,
                          float above, const char* key, SettingsKeys& keys,
                          std::function<void(bool)> apply) {
    engine::Toggle* toggle = AddToggleRow(card, name, text, above, PlayerOptions::IsOn(key), keys);
    toggle->onValueChanged().Add(toggle, [key, apply = std::move(apply)](bool on) {
        PlayerOptions::Store(key, on);
        apply(on);
    });
    return toggle;
}

void BuildDisplayCard(engine::Transform* parent, SettingsKeys& keys) {
    engine::Transform* card = AddCard(parent, "DisplayCard", "Display and comfort");
    engine::Toggle* fullscreen =
        AddChoice(card, "Fullscreen", "Full screen  (F11)", 0.0f, PlayerOptions::kFullscreen, keys,
                  [](bool on) { engine::Screen::setFullScreen(on); });
    card->gameObject()->AddComponent<FullscreenToggleSync>()->toggle = fullscreen;
    // The kit sizes text as a screen builds: this screen is built again to show it.
    AddChoice(card, "LargeText", "Large text", kToggleRow, PlayerOptions::kLargeText, keys,
              [](bool on) {
                  kit::TextScale::factor = on ? kit::TextScale::kLarge : kit::TextScale::kNormal;
                  engine::SceneManager::LoadScene(SettingsScene::kName);
              });
    AddChoice(card, "ReducedMotion", "Reduced motion", 2 * kToggleRow,
              PlayerOptions::kReducedMotion, keys,
              [](bool on) { GameScreenFeedback::reducedMotion = on; });
    AddChoice(card, "ColorBlindOutlines", "Colour-blind safe outlines", 3 * kToggleRow,
              PlayerOptions::kColorBlindOutlines, keys,
              [](bool on) { OutlineColorsData::useColorBlindSafe = on; });
}

void BuildHeader(engine::Transform* ui) {
    const Box band = Box::Span({0, 1}, {1, 1}, {0.0f, kHeader - 30.0f}, {0.0f, -kHeader / 2});
    kit::AddPanel(ui, "TitleBand", band, Palette::kBand);
    // Centred, clear of the back button on both sides; shrinks on a narrow window.
    Box title = band;
    title.size.x = -2.0f * 280.0f;
    kit::AddFittedLabel(ui, "Title", "<b>SETTINGS</b>", {Type::kHeadline, Palette::kTitle}, title);
    kit::AddButton(ui, "BackButton", "\xE2\x80\xB9 Back",
                   Box::At({0, 1}, {230.0f, 120.0f}, {150.0f, -kHeader / 2}),
                   kit::Styles::kMenuButton)
        ->onClick()
        .Add(ui->gameObject(), [] { Selvo::SceneController::GoToScene(Scenes::kRoomMenu); });
}

}  // namespace

void SettingsScene::Build(const GameConfig& config) {
    const kit::ScreenParts screen = kit::AddScreen(Scenes::kRoomMenu);
    BuildHeader(screen.ui);
    kit::AddLabel(
        screen.ui, "Footer",
        "\xE2\x86\x91\xE2\x86\x93 choose  \xE2\x86\x90\xE2\x86\x92 change  \xC2\xB7  Esc back",
        kit::Styles::kFooter, Box::Span({0, 0}, {1, 0}, {0.0f, kFooter}, {0.0f, 60.0f}));

    screen.canvas->AddComponent<RebuildWhenTurned>()->scene = kName;
    auto& keys = *screen.canvas->AddComponent<SettingsKeys>();
    if (Landscape()) {
        // Landscape: the two cards side by side under the title, each up to half
        // the width.
        auto place = [&](float from, float to, float height) {
            return kit::AddRect(screen.ui, "Column",
                                Box::Span({from, 1.0f}, {to, 1.0f}, {0.0f, height},
                                          {0.0f, -kHeader - 10.0f - height / 2}));
        };
        // Both as tall as the taller, so their edges line up.
        constexpr float kHeight = kSoundCard > kDisplayCard ? kSoundCard : kDisplayCard;
        BuildSoundCard(place(0.02f, 0.49f, kHeight), config, keys);
        BuildDisplayCard(place(0.51f, 0.98f, kHeight), keys);
    } else {
        // Portrait: one column that scrolls where the window is too short.
        const kit::ScrollListParts list = kit::AddRowList(
            screen.ui, "Cards",
            Box::Span({0.5f, 0}, {0.5f, 1}, {kCardWidth, -(kHeader + 10.0f + kFooter)},
                      {0.0f, (kFooter - kHeader - 10.0f) / 2}),
            40.0f);
        BuildSoundCard(kit::AddListRow(list, "Sound", kSoundCard), config, keys);
        BuildDisplayCard(kit::AddListRow(list, "Display", kDisplayCard), keys);
    }
}

void SettingsScene::AddMenuButtons(engine::Transform* menu, float right, float y) {
    // Round buttons at the two ends of the title band, clear of the game's name in
    // the narrowest window.
    constexpr float kMenuIcon = 110.0f;
    const kit::ButtonStyle round{
        Palette::kPanelRaised, {Type::kScore, Palette::kTitle}, "ui/circle"};
    kit::AddButton(menu, "SettingsButton", "<b>\xE2\x9A\x99</b>",
                   Box::At({right, y}, {kMenuIcon, kMenuIcon}, {-kMenuIcon / 2 - 8.0f, 0.0f}),
                   round)
        ->onClick()
        .Add(menu->gameObject(), [] { Selvo::SceneController::GoToScene(kName); });

    engine::Image* toast =
        kit::AddPanel(menu, "ShareToast", Box::At({0.5f, 0.13f}, {640.0f, 110.0f}),
                      Palette::kPanelRaised, "ui/pill");
    auto* share =
        kit::AddButton(menu, "ShareButton", "<b>\xE2\x9C\x89</b>",
                       Box::At({0.0f, y}, {kMenuIcon, kMenuIcon}, {kMenuIcon / 2 + 8.0f, 0.0f}),
                       round)
            ->gameObject()
            ->AddComponent<ShareButton>();
    share->_androidMessage = shareMessage;
    share->toast = kit::AddLabel(toast->transform(), "Text", "", {Type::kBody, Palette::kText});
    share->toastRoot = toast->gameObject();
    toast->gameObject()->SetActive(false);
    share->GetComponent<engine::Button>()->onClick().Add(share, [share] { share->ShareClicked(); });
}

void SettingsScene::ApplyStoredChoices(engine::AudioMixer* mixer) {
    if (mixer) SettingsMenu::ApplyStoredVolumes(*mixer);
    engine::Screen::setFullScreen(PlayerOptions::IsOn(PlayerOptions::kFullscreen));
    GameScreenFeedback::reducedMotion = PlayerOptions::IsOn(PlayerOptions::kReducedMotion);
    OutlineColorsData::useColorBlindSafe = PlayerOptions::IsOn(PlayerOptions::kColorBlindOutlines);
    kit::TextScale::factor = PlayerOptions::IsOn(PlayerOptions::kLargeText)
                                 ? kit::TextScale::kLarge
                                 : kit::TextScale::kNormal;
}

}  // namespace Korvane::Cryptsum

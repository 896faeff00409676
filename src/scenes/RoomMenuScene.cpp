#include "scenes/RoomMenuScene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "content/AssetPaths.h"
#include "content/GameData.h"
#include "engine/Behaviour.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/RectMask2D.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/ScrollRect.h"
#include "engine/Slider.h"
#include "engine/Text.h"
#include "framework/core/SceneController.h"
#include "levels/LevelButton.h"
#include "levels/LevelManager.h"
#include "levels/TrainingSettings.h"
#include "records/AppController.h"
#include "records/Player.h"
#include "scenes/MenuStyle.h"

namespace Korvane::Cryptsum {

namespace {

using engine::Color;
using glm::vec2;

// Menu colours beyond the shared palette: raised panels, the accent, locked grey.
constexpr Color kPanel{0.11f, 0.10f, 0.15f, 1.0f};
constexpr Color kPanelRaised{0.16f, 0.14f, 0.21f, 1.0f};
constexpr Color kAccent{0.95f, 0.72f, 0.30f, 1.0f};
constexpr Color kOnAccent{0.12f, 0.08f, 0.04f, 1.0f};
constexpr Color kLocked{0.09f, 0.085f, 0.11f, 1.0f};
constexpr Color kTrack{0.20f, 0.18f, 0.26f, 1.0f};

constexpr const char* kTrainingLevelName = "Training";
// Height of a training slider row in canvas units: 48 px at the 450 x 800 window.
constexpr float kSliderRow = 115.5f;

engine::RectTransform* Rect(engine::Transform* parent, const std::string& name, vec2 anchorMin,
                            vec2 anchorMax, vec2 size = {0.0f, 0.0f},
                            vec2 position = {0.0f, 0.0f}) {
    engine::GameObject* object = engine::RectTransform::CreateObject(name, parent);
    auto* rect = object->GetComponent<engine::RectTransform>();
    rect->setAnchors(anchorMin, anchorMax);
    rect->setSizeDelta(size);
    rect->setAnchoredPosition(position);
    return rect;
}

engine::Image* Panel(engine::Transform* parent, const std::string& name, vec2 anchorMin,
                     vec2 anchorMax, Color color, const std::string& sprite, bool raycast = false,
                     vec2 size = {0.0f, 0.0f}, vec2 position = {0.0f, 0.0f}) {
    engine::RectTransform* rect = Rect(parent, name, anchorMin, anchorMax, size, position);
    auto* image = rect->gameObject()->AddComponent<engine::Image>();
    image->setColor(color);
    image->setSprite(sprite);
    image->setRaycastTarget(raycast);
    return image;
}

engine::Text* Label(engine::Transform* parent, const std::string& name, const std::string& text,
                    float size, vec2 anchorMin, vec2 anchorMax, Color color,
                    engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter) {
    engine::RectTransform* rect = Rect(parent, name, anchorMin, anchorMax);
    auto* label = rect->gameObject()->AddComponent<engine::Text>();
    label->setText(text);
    label->setFontSize(size);
    label->setColor(color);
    label->setAlignment(alignment);
    label->setRaycastTarget(false);
    return label;
}

engine::Button* MakeButton(engine::Transform* parent, const std::string& name,
                           const std::string& text, vec2 anchor, vec2 size, vec2 position,
                           Color color, Color textColor, float fontSize) {
    engine::Image* image =
        Panel(parent, name, anchor, anchor, color, "ui/rounded:32", true, size, position);
    auto* button = image->gameObject()->AddComponent<engine::Button>();
    button->setTargetGraphic(image);
    Label(image->transform(), "Label", text, fontSize, {0.0f, 0.0f}, {1.0f, 1.0f}, textColor);
    return button;
}

// Esc (or the back key) leaves the game from the menu.
class QuitOnEscape : public engine::Behaviour {
  protected:
    void Update() override {
        if (engine::Input::GetKeyDown(engine::KeyCode::Escape)) engine::Engine::Get().RequestQuit();
    }
};

// The three tabs of the menu: one panel shows at a time, and the tab of the last
// visit opens again when the player comes back from a battle.
class MenuTabs : public engine::Behaviour {
  public:
    static inline int selected = 0;
    std::vector<engine::Ref<engine::GameObject>> panels;
    std::vector<engine::Ref<engine::Image>> tabs;
    std::vector<engine::Ref<engine::Text>> tabLabels;

    void Show(int index) {
        selected = index;
        for (size_t i = 0; i < panels.size(); ++i) {
            const bool on = static_cast<int>(i) == index;
            if (panels[i]) panels[i]->SetActive(on);
            if (i < tabs.size() && tabs[i]) tabs[i]->setColor(on ? kAccent : kPanel);
            if (i < tabLabels.size() && tabLabels[i])
                tabLabels[i]->setColor(on ? kOnAccent : MenuStyle::kText);
        }
    }

  protected:
    void Start() override { Show(std::clamp(selected, 0, static_cast<int>(panels.size()) - 1)); }
};

// Best time of a Survival level as minutes and seconds.
std::string Clock(std::int32_t seconds) {
    return fmt::format("{}:{:02}", seconds / 60, seconds % 60);
}

// Keeps a Survival button's best time current (the profile may load later).
class BestTimeLabel : public engine::Behaviour {
  public:
    LevelSettingsData* level = nullptr;
    engine::Ref<engine::Text> text;

  protected:
    void Update() override {
        if (!level || !text) return;
        const std::int32_t best = LevelManager::StoredBest(*level);
        const std::string value = best > 0 ? "Best " + Clock(best) : "Not played yet";
        if (text->text() != value) text->setText(value);
    }
};

// One level's button: a raised rounded card with the level's number, its name,
// its stars and, while it is locked, a lock band over it.
LevelButton* MakeLevelCard(engine::Transform* parent, LevelSettingsData* level, int number, float y,
                           const std::string& subtitle, bool bestTime) {
    const bool locked = !LevelManager::IsUnlocked(*level);
    engine::Image* card =
        Panel(parent, "Level_" + level->name, {0.5f, 1.0f}, {0.5f, 1.0f},
              locked ? kLocked : kPanelRaised, "ui/rounded:36", true, {900.0f, 200.0f}, {0.0f, y});
    auto* button = card->gameObject()->AddComponent<engine::Button>();
    button->setTargetGraphic(card);
    engine::Selectable::ColorBlock colours = button->colors();
    colours.disabledColor = Color(0.75f, 0.75f, 0.8f, 1.0f);
    button->setColors(colours);

    engine::Image* badge =
        Panel(card->transform(), "Number", {0.0f, 0.5f}, {0.0f, 0.5f}, locked ? kPanel : kAccent,
              "ui/circle", false, {130.0f, 130.0f}, {105.0f, 0.0f});
    Label(badge->transform(), "Text", "<b>" + std::to_string(number) + "</b>", 64.0f, {0.0f, 0.0f},
          {1.0f, 1.0f}, locked ? MenuStyle::kMuted : kOnAccent);
    Label(card->transform(), "Name", "<b>" + LevelManager::DisplayName(*level) + "</b>", 54.0f,
          {0.22f, 0.5f}, {0.97f, 0.92f}, locked ? MenuStyle::kMuted : MenuStyle::kText,
          engine::TextAnchor::MiddleLeft);
    engine::Text* detail = Label(card->transform(), "Detail", subtitle, 40.0f, {0.22f, 0.1f},
                                 {0.62f, 0.5f}, MenuStyle::kMuted, engine::TextAnchor::MiddleLeft);
    engine::Text* stars = Label(card->transform(), "Stars", "", 52.0f, {0.6f, 0.1f}, {0.96f, 0.5f},
                                kAccent, engine::TextAnchor::MiddleRight);

    engine::Image* lock =
        Panel(card->transform(), "Locked", {0.6f, 0.1f}, {0.96f, 0.5f}, kPanel, "ui/pill", false);
    Label(lock->transform(), "Text", "<b>LOCKED</b>", 40.0f, {0.0f, 0.0f}, {1.0f, 1.0f},
          MenuStyle::kMuted);

    auto* levelButton = card->gameObject()->AddComponent<LevelButton>();
    levelButton->level = level;
    levelButton->starsText = stars;
    levelButton->lockedDisplay = lock->gameObject();
    if (bestTime) {
        auto* best = card->gameObject()->AddComponent<BestTimeLabel>();
        best->level = level;
        best->text = detail;
    }
    return levelButton;
}

// The space between cards of a level list, and where the first card's centre sits
// below the top of the list, in canvas units.
constexpr float kCardStep = 250.0f;
constexpr float kFirstCard = 120.0f;

// A list under a panel's heading that scrolls by dragging when its cards do not
// fit; cards go into the returned content, placed down from its top edge. Cards
// outside the visible area are clipped and cannot be tapped.
engine::Transform* MakeScrollList(engine::Transform* panel, size_t cards) {
    engine::RectTransform* viewport = Rect(panel, "List", {0.0f, 0.0f}, {1.0f, 0.91f});
    // A clear surface, so a drag that starts between cards scrolls too.
    auto* surface = viewport->gameObject()->AddComponent<engine::Image>();
    surface->setColor(Color(0.0f, 0.0f, 0.0f, 0.0f));
    viewport->gameObject()->AddComponent<engine::RectMask2D>();
    const float height =
        kFirstCard + kCardStep * static_cast<float>(cards > 0 ? cards - 1 : 0) + kFirstCard + 30.0f;
    engine::RectTransform* content =
        Rect(viewport, "Content", {0.0f, 1.0f}, {1.0f, 1.0f}, {0.0f, height});
    content->setPivot({0.5f, 1.0f});
    content->setAnchoredPosition({0.0f, 0.0f});
    auto* scroll = viewport->gameObject()->AddComponent<engine::ScrollRect>();
    scroll->setContent(content);
    scroll->setViewport(viewport);
    scroll->setHorizontal(false);
    scroll->setVertical(true);
    return content;
}

// Levels of one mode in play order: by Index, then by name.
std::vector<LevelSettingsData*> LevelsOf(GameData& data, LevelSettingsData::Mode mode) {
    std::vector<LevelSettingsData*> out;
    for (const auto& level : data.Levels()) {
        if (level->LevelMode != mode || level->name == kTrainingLevelName) continue;
        if (!LevelManager::IsPlayable(level.get())) continue;
        const auto& rows = mode == LevelSettingsData::Mode::Adventure ? data.AdventureLevels()
                                                                      : data.SurvivalLevels();
        const auto row = std::find_if(rows.begin(), rows.end(),
                                      [&](const LevelData& r) { return r.Id == level->Id; });
        if (row != rows.end() && row->Status == "Hold") continue;
        out.push_back(level.get());
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const LevelSettingsData* a, const LevelSettingsData* b) {
                         return a->Index != b->Index ? a->Index < b->Index : a->name < b->name;
                     });
    return out;
}

void BuildAdventurePanel(engine::Transform* panel, GameData* data) {
    Label(panel, "Heading", "Clear every room to open the next crypt", 42.0f, {0.0f, 0.92f},
          {1.0f, 1.0f}, MenuStyle::kMuted);
    if (!data) return;
    const auto levels = LevelsOf(*data, LevelSettingsData::Mode::Adventure);
    if (levels.empty()) {
        Label(panel, "Empty", "No Adventure levels in this build", 48.0f, {0.0f, 0.5f},
              {1.0f, 0.6f}, MenuStyle::kMuted);
        return;
    }
    engine::Transform* list = MakeScrollList(panel, levels.size());
    const float step = kCardStep;
    for (size_t i = 0; i < levels.size(); ++i) {
        const float y = -kFirstCard - step * static_cast<float>(i);
        if (i + 1 < levels.size())
            Panel(list, "Link", {0.5f, 1.0f}, {0.5f, 1.0f}, kPanelRaised, "ui/pill", false,
                  {16.0f, step - 190.0f}, {-345.0f, y - step / 2.0f});
        const LevelSettingsData* level = levels[i];
        const int rooms = level->TotalRooms + 1;
        MakeLevelCard(list, levels[i], static_cast<int>(i) + 1, y,
                      rooms == 1 ? std::string("1 room") : fmt::format("{} rooms", rooms), false);
    }
}

void BuildSurvivalPanel(engine::Transform* panel, GameData* data) {
    Label(panel, "Heading", "One endless room. Last as long as you can", 42.0f, {0.0f, 0.92f},
          {1.0f, 1.0f}, MenuStyle::kMuted);
    if (!data) return;
    const auto levels = LevelsOf(*data, LevelSettingsData::Mode::Survival);
    if (levels.empty()) {
        Label(panel, "Empty", "No Survival levels in this build", 48.0f, {0.0f, 0.5f}, {1.0f, 0.6f},
              MenuStyle::kMuted);
        return;
    }
    engine::Transform* list = MakeScrollList(panel, levels.size());
    for (size_t i = 0; i < levels.size(); ++i)
        MakeLevelCard(list, levels[i], static_cast<int>(i) + 1,
                      -kFirstCard - kCardStep * static_cast<float>(i), "", true);
}

// One labelled slider with its value shown; returns the slider.
engine::Slider* MakeSliderRow(engine::Transform* panel, const std::string& name,
                              const std::string& title, float y, float min, float max,
                              std::function<std::string(float)> format) {
    engine::RectTransform* row =
        Rect(panel, name, {0.5f, 1.0f}, {0.5f, 1.0f}, {940.0f, kSliderRow}, {0.0f, y});
    Label(row, "Title", title, 40.0f, {0.0f, 0.0f}, {0.34f, 1.0f}, MenuStyle::kText,
          engine::TextAnchor::MiddleLeft);
    engine::Text* value = Label(row, "Value", "", 40.0f, {0.8f, 0.0f}, {1.0f, 1.0f}, kAccent,
                                engine::TextAnchor::MiddleRight);
    // The track takes taps over the row's whole height; the bar inside is thin.
    engine::Image* track =
        Panel(row, "Track", {0.37f, 0.0f}, {0.79f, 1.0f}, Color(0.0f, 0.0f, 0.0f, 0.0f), "", true);
    engine::Image* bar = Panel(track->transform(), "Bar", {0.0f, 0.5f}, {1.0f, 0.5f}, kTrack,
                               "ui/pill", false, {0.0f, 22.0f});
    engine::Image* fill =
        Panel(bar->transform(), "Fill", {0.0f, 0.0f}, {1.0f, 1.0f}, kAccent, "ui/pill", false);
    engine::Image* handle = Panel(track->transform(), "Handle", {0.0f, 0.0f}, {0.0f, 1.0f},
                                  MenuStyle::kTitle, "ui/circle", false, {60.0f, -52.0f});
    auto* slider = track->gameObject()->AddComponent<engine::Slider>();
    slider->setTargetGraphic(handle);
    slider->setFillRect(fill->GetComponent<engine::RectTransform>());
    slider->setHandleRect(handle->GetComponent<engine::RectTransform>());
    slider->setMinValue(min);
    slider->setMaxValue(max);
    slider->setWholeNumbers(true);
    // Shows the value the slider starts with once the screen fills it in.
    struct Show : engine::Behaviour {
        engine::Ref<engine::Slider> slider;
        engine::Ref<engine::Text> text;
        std::function<std::string(float)> format;
        float shown = std::nanf("");
        void LateUpdate() override {
            if (!slider || !text || slider->value() == shown) return;
            shown = slider->value();
            text->setText(format(shown));
        }
    };
    auto* show = row->gameObject()->AddComponent<Show>();
    show->slider = slider;
    show->text = value;
    show->format = std::move(format);
    return slider;
}

void BuildTrainingPanel(engine::Transform* panel, GameData* data) {
    LevelSettingsData* level = data ? data->FindLevel(kTrainingLevelName) : nullptr;
    if (!LevelManager::IsPlayable(level)) {
        Label(panel, "Empty", "Training is not available in this build", 48.0f, {0.0f, 0.5f},
              {1.0f, 0.6f}, MenuStyle::kMuted);
        return;
    }
    auto seconds = [](float v) { return fmt::format("{} s", static_cast<int>(v)); };
    auto percent = [](float v) { return fmt::format("+{}%", static_cast<int>(v)); };
    auto typeLevel = [](float v) {
        return v <= 0.0f ? std::string("Off") : fmt::format("Level {}", static_cast<int>(v));
    };
    auto speed = [](float v) {
        return v <= 0.0f ? std::string("Mixed") : fmt::format("x{}", static_cast<int>(v));
    };
    auto pattern = [](float v) {
        return v == 0.0f ? std::string("Straight") : std::string("Zig-zag");
    };

    auto* training = panel->gameObject()->AddComponent<TrainingSettings>();
    training->trainingSettings = level;
    // Rows as tall as a finger's tap (48 px on the smallest window), from the top
    // of the area; the start button sits below it, where the footer is elsewhere.
    float y = kSliderRow / 2.0f;
    auto next = [&y] { return y -= kSliderRow; };
    training->sumSlider = MakeSliderRow(panel, "Sums", "Sums", next(), 0, 10, typeLevel);
    training->subtractionSlider =
        MakeSliderRow(panel, "Subtractions", "Subtractions", next(), 0, 10, typeLevel);
    training->multiplicationSlider =
        MakeSliderRow(panel, "Multiplications", "Multiplications", next(), 0, 10, typeLevel);
    training->divisionSlider =
        MakeSliderRow(panel, "Divisions", "Divisions", next(), 0, 10, typeLevel);
    training->exponentialSlider =
        MakeSliderRow(panel, "Powers", "Powers", next(), 0, 10, typeLevel);
    training->waveTimeSlider =
        MakeSliderRow(panel, "WaveTime", "Wave every", next(), 5, 60, seconds);
    training->monsterSpawnSlider =
        MakeSliderRow(panel, "SpawnTime", "Spawn every", next(), 1, 10, seconds);
    training->monsterSpawnIncreaseSlider =
        MakeSliderRow(panel, "SpawnRise", "Spawns rise", next(), 0, 50, percent);
    training->monsterSpeedSlider = MakeSliderRow(panel, "Speed", "Speed", next(), 0, 3, speed);
    training->monsterSpeedIncreaseSlider =
        MakeSliderRow(panel, "SpeedRise", "Speed rises", next(), 0, 50, percent);
    training->movePatternSlider =
        MakeSliderRow(panel, "Movement", "Movement", next(), 0, 1, pattern);
    engine::Button* start =
        MakeButton(panel, "StartTraining", "<b>Start training</b>", {0.5f, 1.0f}, {620.0f, 140.0f},
                   {0.0f, y - 150.0f}, kAccent, kOnAccent, 56.0f);
    start->onClick().Add(training, [training] { training->ConfirmAndStart(); });
    training->roomData = level->FirstRoom.front();
    training->ShowRoom();
}

// The player profile with the table keeper, when the first scene made none (a
// menu opened on its own). The level manager comes only from the first scene: a
// menu without one shows its levels but starts none.
void EnsureLongLivedObjects() {
    if (!engine::FindObjectOfType<Player>()) {
        engine::GameObject* profile = engine::GameObject::Create("Profile");
        profile->AddComponent<AppController>();
        profile->AddComponent<Player>();
    }
}

}  // namespace

void RoomMenuScene::Build(engine::Scene&) {
    if (!GameData::Shared()) {
        std::vector<DataProblem> problems;
        if (!GameData::LoadShared(AssetPaths::AssetsDirectory(), &problems))
            spdlog::error("the menu has no levels: the data set did not load ({} problem(s))",
                          problems.size());
    }
    GameData* data = GameData::Shared();
    EnsureLongLivedObjects();

    engine::GameObject* cameraObject = engine::GameObject::Create("Main Camera");
    cameraObject->setTag("MainCamera");
    cameraObject->AddComponent<engine::Camera>()->setBackgroundColor(MenuStyle::kBackground);
    cameraObject->AddComponent<QuitOnEscape>();

    engine::GameObject* canvasObject = engine::RectTransform::CreateObject("Canvas");
    canvasObject->AddComponent<engine::Canvas>();
    engine::Transform* ui = canvasObject->transform();
    Panel(ui, "Background", {0.0f, 0.0f}, {1.0f, 1.0f}, MenuStyle::kBackground, "");
    Panel(ui, "TitleBand", {0.0f, 0.855f}, {1.0f, 0.975f}, MenuStyle::kBand, "");
    Label(ui, "Title", "<b>CRYPTSUM</b>", 132.0f, {0.0f, 0.885f}, {1.0f, 0.965f},
          MenuStyle::kTitle);
    Label(ui, "Tagline", "Answer fast. The corridor is long.", 42.0f, {0.0f, 0.857f}, {1.0f, 0.89f},
          MenuStyle::kText);

    // Tabs.
    const std::array<std::pair<const char*, const char*>, 3> tabNames = {
        {{kAdventureTab, "Adventure"}, {kSurvivalTab, "Survival"}, {kTrainingTab, "Training"}}};
    engine::Image* tabBar = Panel(ui, "Tabs", {0.5f, 0.785f}, {0.5f, 0.785f}, kPanel, "ui/pill",
                                  false, {980.0f, 150.0f});
    auto* tabs = canvasObject->AddComponent<MenuTabs>();
    for (int i = 0; i < 3; ++i) {
        engine::Button* tab = MakeButton(
            tabBar->transform(), tabNames[static_cast<size_t>(i)].first,
            tabNames[static_cast<size_t>(i)].second, {0.5f, 0.5f}, {316.0f, 128.0f},
            {(static_cast<float>(i) - 1.0f) * 322.0f, 0.0f}, kPanel, MenuStyle::kText, 48.0f);
        tab->GetComponent<engine::Image>()->setSprite("ui/pill");
        tabs->tabs.emplace_back(tab->GetComponent<engine::Image>());
        tabs->tabLabels.emplace_back(tab->gameObject()->child(0)->GetComponent<engine::Text>());
        tab->onClick().Add(tabs, [tabs, i] { tabs->Show(i); });
    }

    // The three panels share the area between the tabs and the footer.
    auto makeArea = [&](const std::string& name) {
        engine::RectTransform* area = Rect(ui, name, {0.0f, 0.085f}, {1.0f, 0.7455f});
        tabs->panels.emplace_back(area->gameObject());
        return area;
    };
    BuildAdventurePanel(makeArea("AdventurePanel"), data);
    BuildSurvivalPanel(makeArea("SurvivalPanel"), data);
    BuildTrainingPanel(makeArea("TrainingPanel"), data);

    // Screens of their own, each shown only when the game has it.
    const std::array<std::pair<const char*, const char*>, 2> screens = {
        {{"Scoreboard", "Scores"}, {"Profile", "Profile"}}};
    float x = -250.0f;
    for (const auto& [scene, text] : screens) {
        if (!engine::SceneManager::IsRegistered(scene)) continue;
        const std::string target = scene;
        MakeButton(ui, std::string(text) + "Button", text, {0.5f, 0.045f}, {440.0f, 120.0f},
                   {x, 0.0f}, kPanel, MenuStyle::kText, 46.0f)
            ->onClick()
            .Add(canvasObject, [target] { Selvo::SceneController::GoToScene(target); });
        x += 500.0f;
    }
    if (x == -250.0f)
        for (size_t i = 0; i + 1 < tabs->panels.size(); ++i)
            Label(tabs->panels[i]->transform(), "Footer",
                  "Tap a level to play  \xC2\xB7  Esc to quit", 36.0f, {0.0f, -0.09f},
                  {1.0f, -0.03f}, MenuStyle::kMuted);
}

}  // namespace Korvane::Cryptsum

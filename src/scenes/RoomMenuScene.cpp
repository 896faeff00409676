#include "scenes/RoomMenuScene.h"
#include "scenes/Scenes.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "content/AssetPaths.h"
#include "content/GameData.h"
#include "engine/Application.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/InputField.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Slider.h"
#include "engine/Text.h"
#include "events/EventButton.h"
#include "events/EventsManager.h"
#include "framework/core/SceneController.h"
#include "levels/BestTimeLabel.h"
#include "levels/LevelButton.h"
#include "levels/LevelManager.h"
#include "levels/LockedLevelHint.h"
#include "levels/MenuTabs.h"
#include "levels/TrainingSettings.h"
#include "records/AppController.h"
#include "records/OutboxIndicator.h"
#include "records/Player.h"
#include "records/PlayerInfo.h"
#include "scenes/HowToPlayScene.h"
#include "scenes/Kit.h"
#include "scenes/MenuWorld.h"
#include "scenes/SettingsScene.h"
#include "services/RebuildWhenTurned.h"
#include "services/presentation/DanceMummyButton.h"
#include "services/presentation/Hyperlink.h"
#include "services/presentation/Version.h"

namespace Korvane::Cryptsum {

namespace {

using engine::Color;
using kit::Box;
using kit::Palette;
using kit::Type;

constexpr const char* kTrainingLevelName = "Training";

// The menu's measures: the data set's, else the shipped defaults. A training
// slider row is at most 48 px tall at the 450 x 800 window, a finger's tap.
const LayoutData::MenuLayout& MenuLayout(const GameData* data) {
    static const LayoutData defaults;
    return data ? data->Layout().menu : defaults.menu;
}

// The image of a direct child of `parent` with that name, if any.
engine::Image* FindChildImage(engine::GameObject& parent, const std::string& name) {
    for (size_t i = 0; i < parent.childCount(); ++i)
        if (parent.child(i)->name() == name) return parent.child(i)->GetComponent<engine::Image>();
    return nullptr;
}

// In portrait, the game's name keeps clear of the round buttons at both ends of
// its band, and the level panels hang below the tab bar (half its height and a
// gap), whatever the window's height.
constexpr float kIconClearance = 126.0f;
constexpr float kTabsClearance = 91.0f;

// Where the menu's parts go. A portrait window stacks them in one column; a
// landscape one (a 1920 x 1080 canvas) puts the title, the player's summary, the
// tabs and the screen buttons in a left column and the level panels on the right,
// so nothing is squeezed into a band too short for it.
struct MenuFrame {
    Box band, title, tagline, summary, tabs, panels;
    glm::vec2 buttons;  // the anchor of the screen buttons' row
    float iconsRight = 1.0f, iconsY = 0.925f;

    static MenuFrame For(bool landscape) {
        if (!landscape)
            return {Box::Span({0.0f, 0.855f}, {1.0f, 0.975f}),
                    Box::Span({0.0f, 0.885f}, {1.0f, 0.965f}, {-2.0f * kIconClearance, 0.0f}),
                    Box::Span({0.0f, 0.856f}, {1.0f, 0.884f}),
                    Box::At({0.5f, 1.0f}, {900.0f, 44.0f}, {0.0f, -24.0f}),
                    Box::At({0.5f, 0.785f}, {980.0f, 150.0f}),
                    Box::Span({0.0f, 0.085f}, {1.0f, 0.785f}, {0.0f, -kTabsClearance},
                              {0.0f, -kTabsClearance / 2.0f}),
                    {0.5f, 0.045f}};
        return {Box::Span({0.0f, 0.70f}, {0.52f, 0.93f}),
                Box::Span({0.0f, 0.76f}, {0.52f, 0.905f}),
                Box::Span({0.0f, 0.705f}, {0.52f, 0.765f}),
                Box::At({0.26f, 0.64f}, {700.0f, 44.0f}),
                Box::At({0.26f, 0.50f}, {980.0f, 150.0f}),
                Box::Span({0.52f, 0.04f}, {1.0f, 0.96f}),
                {0.26f, 0.08f},
                0.52f,
                0.64f};
    }
};

// One level's button: a raised rounded card with the level's number, its name,
// its stars and, while it is locked, a lock band over it.
LevelButton* MakeLevelCard(engine::Transform* parent, LevelSettingsData* level, int number, float y,
                           const std::string& subtitle, bool bestTime,
                           const LayoutData::MenuLayout& layout) {
    const bool locked = !LevelManager::IsUnlocked(*level);
    const Color text = locked ? Palette::kMuted : Palette::kText;
    engine::Image* card =
        kit::AddPanel(parent, "Level_" + level->name,
                      Box::At({0.5f, 1.0f}, {layout.CardSize.x, layout.CardSize.y}, {0.0f, y}),
                      locked ? Palette::kLocked : Palette::kPanelRaised, "ui/rounded:36", true);
    auto* button = card->gameObject()->AddComponent<engine::Button>();
    button->setTargetGraphic(card);
    engine::Selectable::ColorBlock colours = button->colors();
    colours.disabledColor = Color(0.75f, 0.75f, 0.8f, 1.0f);
    button->setColors(colours);

    engine::Image* badge = kit::AddPanel(card->transform(), "Number",
                                         Box::At({0.0f, 0.5f}, {130.0f, 130.0f}, {105.0f, 0.0f}),
                                         locked ? Palette::kPanel : Palette::kAccent, "ui/circle");
    kit::AddLabel(badge->transform(), "Text", "<b>" + std::to_string(number) + "</b>",
                  {Type::kKey, locked ? Palette::kMuted : Palette::kOnAccent});
    // Long names shrink to stay on their line, clear of the room count below.
    kit::AddFittedLabel(card->transform(), "Name",
                        "<b>" + LevelManager::DisplayName(*level) + "</b>",
                        {Type::kName, text, engine::TextAnchor::MiddleLeft},
                        Box::Span({0.22f, 0.5f}, {0.95f, 0.92f}));
    engine::Text* detail =
        kit::AddLabel(card->transform(), "Detail", subtitle,
                      {Type::kDetail, Palette::kMuted, engine::TextAnchor::MiddleLeft},
                      Box::Span({0.22f, 0.1f}, {0.62f, 0.5f}));
    engine::Text* stars =
        kit::AddLabel(card->transform(), "Stars", "",
                      {Type::kLarge, Palette::kAccent, engine::TextAnchor::MiddleRight},
                      Box::Span({0.6f, 0.1f}, {0.96f, 0.5f}));

    engine::Image* lock =
        kit::AddPanel(card->transform(), "Locked", Box::Span({0.6f, 0.1f}, {0.96f, 0.5f}),
                      Palette::kPanel, "ui/pill");
    kit::AddLabel(lock->transform(), "Text", "<b>LOCKED</b>", {Type::kDetail, Palette::kMuted});

    auto* levelButton = card->gameObject()->AddComponent<LevelButton>();
    levelButton->level = level;
    auto* hint = card->gameObject()->AddComponent<LockedLevelHint>();
    hint->level = level;
    hint->detail = detail;
    levelButton->starsText = stars;
    levelButton->lockedDisplay = lock->gameObject();
    if (bestTime) {
        auto* best = card->gameObject()->AddComponent<BestTimeLabel>();
        best->level = level;
        best->text = detail;
    }
    return levelButton;
}

// The list of a mode's cards under the panel's heading; it scrolls when the cards
// do not fit.
engine::Transform* MakeCardList(engine::Transform* panel, size_t cards,
                                const LayoutData::MenuLayout& layout) {
    const float height = layout.FirstCard +
                         layout.CardStep * static_cast<float>(cards > 0 ? cards - 1 : 0) +
                         layout.FirstCard + 30.0f;
    return kit::AddScrollList(panel, "List", Box::Span({0.0f, 0.0f}, {1.0f, 0.91f}), height)
        .content;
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

// A panel's heading, and the mode's levels in play order; a note instead when the
// data set has none.
std::vector<LevelSettingsData*> StartLevelPanel(engine::Transform* panel, GameData* data,
                                                LevelSettingsData::Mode mode,
                                                const std::string& heading,
                                                const std::string& empty) {
    // On one line, shrinking where the panel is narrow or the text large.
    kit::AddFittedLabel(panel, "Heading", heading, kit::Styles::kMuted,
                        Box::Span({0.0f, 0.92f}, {1.0f, 1.0f}));
    if (!data) return {};
    auto levels = LevelsOf(*data, mode);
    if (levels.empty())
        kit::AddLabel(panel, "Empty", empty, kit::Styles::kEmpty,
                      Box::Span({0.0f, 0.5f}, {1.0f, 0.6f}));
    return levels;
}

void BuildAdventurePanel(engine::Transform* panel, GameData* data) {
    const auto levels = StartLevelPanel(panel, data, LevelSettingsData::Mode::Adventure,
                                        "Clear every room to open the next crypt",
                                        "No Adventure levels in this build");
    if (levels.empty()) return;
    const LayoutData::MenuLayout& layout = MenuLayout(data);
    engine::Transform* list = MakeCardList(panel, levels.size(), layout);
    const float step = layout.CardStep;
    for (size_t i = 0; i < levels.size(); ++i) {
        const float y = -layout.FirstCard - step * static_cast<float>(i);
        if (i + 1 < levels.size())
            kit::AddPanel(list, "Link",
                          Box::At({0.5f, 1.0f}, {16.0f, step - 190.0f}, {-345.0f, y - step / 2.0f}),
                          Palette::kPanelRaised, "ui/pill");
        const LevelSettingsData* level = levels[i];
        const int rooms = level->TotalRooms + 1;
        MakeLevelCard(list, levels[i], static_cast<int>(i) + 1, y,
                      rooms == 1 ? std::string("1 room") : fmt::format("{} rooms", rooms), false,
                      layout);
    }
}

void BuildSurvivalPanel(engine::Transform* panel, GameData* data) {
    const auto levels = StartLevelPanel(panel, data, LevelSettingsData::Mode::Survival,
                                        "One endless room. Last as long as you can",
                                        "No Survival levels in this build");
    if (levels.empty()) return;
    const LayoutData::MenuLayout& layout = MenuLayout(data);
    engine::Transform* list = MakeCardList(panel, levels.size(), layout);
    for (size_t i = 0; i < levels.size(); ++i)
        MakeLevelCard(list, levels[i], static_cast<int>(i) + 1,
                      -layout.FirstCard - layout.CardStep * static_cast<float>(i), "", true,
                      layout);
}

// The training screen's eleven slider rows, from the top of the area down, each
// `rowWidth` by `rowHeight`; returns where the next row would go.
float BuildTrainingSliders(engine::Transform* panel, TrainingSettings& training, float rowHeight,
                           float rowWidth) {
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
    // The handles stay round on rows lowered to fit a landscape window.
    const float handle = std::min(60.0f, rowHeight - 16.0f);
    float y = rowHeight / 2.0f;
    auto row = [&](const char* name, const char* title, float min, float max,
                   std::function<std::string(float)> format) {
        y -= rowHeight;
        const kit::SliderParts parts = kit::AddSliderRow(
            panel, name, title, Box::At({0.5f, 1.0f}, {rowWidth, rowHeight}, {0.0f, y}), min, max,
            std::move(format));
        parts.handle->GetComponent<engine::RectTransform>()->setSizeDelta(
            {handle, handle - rowHeight});
        return parts.slider;
    };
    training.sumSlider = row("Sums", "Sums", 0, 10, typeLevel);
    training.subtractionSlider = row("Subtractions", "Subtractions", 0, 10, typeLevel);
    training.multiplicationSlider = row("Multiplications", "Multiplications", 0, 10, typeLevel);
    training.divisionSlider = row("Divisions", "Divisions", 0, 10, typeLevel);
    training.exponentialSlider = row("Powers", "Powers", 0, 10, typeLevel);
    training.waveTimeSlider = row("WaveTime", "Wave every", 5, 60, seconds);
    training.monsterSpawnSlider = row("SpawnTime", "Spawn every", 1, 10, seconds);
    training.monsterSpawnIncreaseSlider = row("SpawnRise", "Spawns rise", 0, 50, percent);
    training.monsterSpeedSlider = row("Speed", "Speed", 0, 3, speed);
    training.monsterSpeedIncreaseSlider = row("SpeedRise", "Speed rises", 0, 50, percent);
    training.movePatternSlider = row("Movement", "Movement", 0, 1, pattern);
    return y;
}

void BuildTrainingPanel(engine::Transform* panel, GameData* data) {
    LevelSettingsData* level = data ? data->FindLevel(kTrainingLevelName) : nullptr;
    if (!LevelManager::IsPlayable(level)) {
        kit::AddLabel(panel, "Empty", "Training is not available in this build",
                      kit::Styles::kEmpty, Box::Span({0.0f, 0.5f}, {1.0f, 0.6f}));
        return;
    }
    auto* training = panel->gameObject()->AddComponent<TrainingSettings>();
    training->trainingSettings = level;
    // The rows share the panel's height above the start button, each at most the
    // layout's row height and lower where the panel is too short for eleven of
    // them (about 41 px at 450 x 800, less on a landscape window), so the start
    // button below them always shows, clear of the screen buttons. The menu is
    // built again when the window turns.
    constexpr float kStartStrip = 180.0f;
    constexpr int kRows = 11;
    const engine::Rect area = panel->GetComponent<engine::RectTransform>()->rect();
    const float fitted = (area.height - kStartStrip) / static_cast<float>(kRows);
    const float rowHeight = std::max(1.0f, std::min(MenuLayout(data).SliderRow, fitted));
    const float rowWidth = std::max(1.0f, std::min(940.0f, area.width - 40.0f));
    BuildTrainingSliders(panel, *training, rowHeight, rowWidth);
    engine::Button* start =
        kit::AddButton(panel, "StartTraining", "<b>Start training</b>",
                       Box::At({0.5f, 0.0f}, {620.0f, 140.0f}, {0.0f, kStartStrip / 2.0f}),
                       kit::Styles::kMainAction);
    start->onClick().Add(training, [training] { training->ConfirmAndStart(); });
    training->roomData = level->FirstRoom.front();
    training->ShowRoom();
}

// One entry of the events list: the name (tap for the details) with the board
// button on its right, under it the join controls or the play button, and the
// server's message on the last line.
EventButton* MakeEventEntry(const kit::ScrollListParts& list, EventsManager* manager) {
    engine::RectTransform* row = kit::AddListRow(list, "Event", 300.0f);
    kit::AddPanel(row, "Card", Box::Fill({-40.0f, -16.0f}), Palette::kPanelRaised, "ui/rounded:36");
    auto* entry = row->gameObject()->AddComponent<EventButton>();
    engine::Button* details =
        kit::AddButton(row, "Details", "", Box::Span({0.05f, 0.6f}, {0.66f, 0.94f}),
                       {Palette::kPanelRaised, {Type::kName, Palette::kText}});
    entry->eventNameText = details->gameObject()->child(0)->GetComponent<engine::Text>();
    entry->eventNameText->setAlignment(engine::TextAnchor::MiddleLeft);
    details->onClick().Add(entry, [entry] { entry->EventPopup(); });
    engine::Button* board =
        kit::AddButton(row, "Board", "Scores", Box::Span({0.68f, 0.62f}, {0.95f, 0.92f}),
                       kit::Styles::kMenuButton);
    board->onClick().Add(entry, [entry] { entry->GoToScoreboard(); });
    entry->scoreboardButton = board->gameObject();

    const Box controls = Box::Span({0.05f, 0.24f}, {0.95f, 0.56f});
    kit::TextFieldParts code =
        kit::AddTextField(row, "Code", Box::Span({0.05f, 0.24f}, {0.64f, 0.56f}), "Join code",
                          engine::InputField::ContentType::Standard, EventButton::kCodeLimit);
    code.field->onValueChanged().Add(
        entry, [entry](const std::string& text) { entry->CodeInserted(text); });
    entry->codeInputField = code.field->gameObject();
    engine::Button* join =
        kit::AddButton(row, "Join", "<b>Join</b>", Box::Span({0.68f, 0.24f}, {0.95f, 0.56f}),
                       kit::Styles::kMainAction);
    join->onClick().Add(entry, [entry] { entry->JoinEvent(); });
    entry->joinButton = join->gameObject();
    engine::Button* joinFree =
        kit::AddButton(row, "JoinNoCode", "<b>Join</b>", controls, kit::Styles::kMainAction);
    joinFree->onClick().Add(entry, [entry] { entry->JoinEvent(); });
    entry->joinButtonNoCode = joinFree->gameObject();
    joinFree->gameObject()->SetActive(false);
    engine::Button* play =
        kit::AddButton(row, "Play", "<b>Play</b>", controls, kit::Styles::kMainAction);
    play->onClick().Add(entry, [entry] { entry->LoadLevel(); });
    entry->playButton = play;
    entry->playButtonText = play->gameObject()->child(0)->GetComponent<engine::Text>();
    play->gameObject()->SetActive(false);
    entry->feedbackText = kit::AddLabel(row, "Feedback", "", {Type::kDetail, Palette::kAccent},
                                        Box::Span({0.05f, 0.03f}, {0.95f, 0.22f}));
    (void)manager;
    return entry;
}

// The details of one event over the whole menu: its name, description, the
// three status lines and its web page.
void BuildEventPopup(engine::Transform* ui, EventsManager& manager) {
    kit::PopupParts popup = kit::AddPopup(ui, "EventPopup", "");
    manager.eventPopup = popup.root->gameObject();
    manager.eventNameText = popup.title;
    manager.eventDescriptionText =
        kit::AddLabel(popup.card->transform(), "Description", "", {Type::kBody, Palette::kHudText},
                      Box::Span({0.08f, 0.5f}, {0.92f, 0.7f}));
    manager.eventDescriptionText->setWordWrapping(true);
    // Links in an event's description (<link="https://..">) open in the browser.
    manager.eventDescriptionText->setRaycastTarget(true);
    manager.eventDescriptionText->gameObject()->AddComponent<Selvo::Hyperlink>();
    manager.eventStatusText =
        kit::AddLabel(popup.card->transform(), "Status", "",
                      {Type::kDetail, Palette::kHudText, engine::TextAnchor::MiddleLeft},
                      Box::Span({0.08f, 0.3f}, {0.92f, 0.5f}));
    manager.eventStatusText->setWordWrapping(true);
    engine::Button* page =
        kit::AddButton(popup.card->transform(), "WebPage", "<b>Web page</b>",
                       Box::Span({0.08f, 0.08f}, {0.48f, 0.24f}), kit::Styles::kMainAction);
    EventsManager* m = &manager;
    page->onClick().Add(m, [m] { m->EventWebPage(); });
    engine::Button* close =
        kit::AddButton(popup.card->transform(), "ClosePopup", "Close",
                       Box::Span({0.52f, 0.08f}, {0.92f, 0.24f}), kit::Styles::kMenuButton);
    engine::GameObject* root = popup.root->gameObject();
    close->onClick().Add(close, [root] { root->SetActive(false); });
    root->SetActive(false);
}

// The events tab: the server's events, fetched when the tab opens, with a
// refresh button and a message when there are none.
EventsManager* BuildEventsPanel(engine::Transform* panel, GameData* data) {
    kit::AddFittedLabel(panel, "Heading", "Compete on the server's events", kit::Styles::kMuted,
                        Box::Span({0.0f, 0.92f}, {0.78f, 1.0f}));
    auto* manager = panel->gameObject()->AddComponent<EventsManager>();
    if (data)
        for (const auto& level : data->Levels()) manager->levels.push_back(level.get());
    engine::Button* refresh =
        kit::AddButton(panel, "Refresh", "Refresh", Box::Span({0.78f, 0.925f}, {0.98f, 0.995f}),
                       kit::Styles::kMenuButton);
    kit::FitButtonLabel(*refresh);
    refresh->onClick().Add(manager, [manager] { manager->Refresh(); });
    const kit::ScrollListParts list =
        kit::AddRowList(panel, "Events", Box::Span({0.0f, 0.0f}, {1.0f, 0.91f}), 20.0f);
    manager->eventsParent = list.content->gameObject();
    manager->eventTemplate = [list, manager](engine::Transform*) {
        return MakeEventEntry(list, manager);
    };
    engine::Text* none = kit::AddLabel(panel, "NoEvents", "No events right now",
                                       kit::Styles::kEmpty, Box::Span({0.0f, 0.5f}, {1.0f, 0.6f}));
    manager->noEventsMessage = none->gameObject();
    none->gameObject()->SetActive(false);
    return manager;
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

// The shared data set, loaded here when the menu opens first.
GameData* EnsureData() {
    if (!GameData::Shared()) {
        std::vector<DataProblem> problems;
        if (!GameData::LoadShared(AssetPaths::AssetsDirectory(), &problems))
            spdlog::error("the menu has no levels: the data set did not load ({} problem(s))",
                          problems.size());
    }
    return GameData::Shared();
}

// The torchlit band and the game's name at the top.
void BuildTitle(engine::Transform* ui, const MenuFrame& frame) {
    kit::AddPanel(ui, "TitleBand", frame.band, Palette::kBand);
    // Shrinks where its band is short or narrow (a square or very wide window).
    kit::AddFittedLabel(ui, "Title", "<b>CRYPTSUM</b>", {Type::kTitle, Palette::kTitle},
                        frame.title, Type::kHeadline);
    // The build's version, small, at the right end of the tagline's row; the
    // tagline keeps clear of it on both sides, so it stays centred, and shrinks
    // where the row is too short for it.
    constexpr float kVersionWidth = 150.0f;
    constexpr float kVersionInset = 8.0f;
    Box tagline = frame.tagline;
    tagline.size.x = -2.0f * (kVersionWidth + kVersionInset);
    kit::AddFittedLabel(ui, "Tagline", "Answer fast. The corridor is long.",
                        {Type::kBody, Palette::kText}, tagline);
    Box version = frame.tagline;
    version.anchorMin.x = version.anchorMax.x;
    version.size.x = kVersionWidth;
    version.position.x = -kVersionInset - kVersionWidth / 2.0f;
    kit::AddLabel(ui, "Version", "",
                  {Type::kFooter, Palette::kMuted, engine::TextAnchor::MiddleRight}, version)
        ->gameObject()
        ->AddComponent<Selvo::Version>();
}

// The tab bar and the three panels it switches, between the tabs and the footer.
MenuTabs* BuildTabs(engine::GameObject& canvas, GameData* data, const MenuFrame& frame) {
    engine::Transform* ui = canvas.transform();
    const std::array<std::pair<const char*, const char*>, 4> tabNames = {
        {{RoomMenuScene::kAdventureTab, "Adventure"},
         {RoomMenuScene::kSurvivalTab, "Survival"},
         {RoomMenuScene::kTrainingTab, "Training"},
         {RoomMenuScene::kEventsTab, "Events"}}};
    engine::Image* tabBar = kit::AddPanel(ui, "Tabs", frame.tabs, Palette::kPanel, "ui/pill");
    auto* tabs = canvas.AddComponent<MenuTabs>();
    tabs->onColor = Palette::kAccent;
    tabs->offColor = Palette::kPanel;
    tabs->onTextColor = Palette::kOnAccent;
    tabs->offTextColor = Palette::kText;
    const kit::ButtonStyle tabStyle{Palette::kPanel, {Type::kDetail, Palette::kText}, "ui/pill"};
    // Four tabs across the bar's span, each a quarter of it.
    for (int i = 0; i < 4; ++i) {
        const auto& [name, text] = tabNames[static_cast<size_t>(i)];
        engine::Button* tab =
            kit::AddButton(tabBar->transform(), name, text,
                           Box::At({0.5f, 0.5f}, {236.0f, 128.0f},
                                   {(static_cast<float>(i) - 1.5f) * 242.0f, 0.0f}),
                           tabStyle);
        kit::FitButtonLabel(*tab);
        tabs->tabs.emplace_back(tab->GetComponent<engine::Image>());
        tabs->tabLabels.emplace_back(tab->gameObject()->child(0)->GetComponent<engine::Text>());
        // Opening the events tab again fetches the list again.
        tab->onClick().Add(tabs, [tabs, i] {
            const bool again = i == 3 && MenuTabs::selected != 3;
            tabs->Show(i);
            EventsManager* events = tabs->panels.size() > 3 && tabs->panels[3]
                                        ? tabs->panels[3]->GetComponent<EventsManager>()
                                        : nullptr;
            if (again && events && events->HasStarted()) events->Refresh();
        });
    }
    auto makeArea = [&](const std::string& name) {
        engine::RectTransform* area = kit::AddRect(ui, name, frame.panels);
        tabs->panels.emplace_back(area->gameObject());
        return area;
    };
    BuildAdventurePanel(makeArea("AdventurePanel"), data);
    BuildSurvivalPanel(makeArea("SurvivalPanel"), data);
    BuildTrainingPanel(makeArea("TrainingPanel"), data);
    BuildEventsPanel(makeArea("EventsPanel"), data);
    return tabs;
}

// The player's summary in the strip above the title band: stars, completion and
// overall best.
void BuildPlayerSummary(engine::Transform* ui, const MenuFrame& frame) {
    engine::RectTransform* row = kit::AddRect(ui, "PlayerSummary", frame.summary);
    auto* info = row->gameObject()->AddComponent<PlayerInfo>();
    info->_type = PlayerInfo::kSummary;
    auto cell = [row](const char* name, const char* caption, float from, float to) {
        engine::RectTransform* c = kit::AddRect(row, name, Box::Span({from, 0.0f}, {to, 1.0f}));
        kit::AddLabel(c, "Caption", caption,
                      {Type::kFooter, Palette::kMuted, engine::TextAnchor::MiddleRight},
                      Box::Span({0.0f, 0.0f}, {0.5f, 1.0f}, {-8.0f, 0.0f}, {-4.0f, 0.0f}));
        return kit::AddLabel(c, "Value", "-",
                             {Type::kFooter, Palette::kText, engine::TextAnchor::MiddleLeft},
                             Box::Span({0.5f, 0.0f}, {1.0f, 1.0f}, {-8.0f, 0.0f}, {4.0f, 0.0f}));
    };
    info->_starCount = cell("Stars", "\xE2\x98\x85", 0.0f, 0.3f);
    info->_completionText = cell("Completion", "Cleared", 0.3f, 0.64f);
    info->_scoreText = cell("Score", "Best", 0.64f, 1.0f);
}

constexpr float kScreenButtonWidth = 300.0f;

// Buttons to screens of their own, each shown only when the game has it; without
// any, the level panels show how to play instead.
void BuildScreenButtons(engine::GameObject& canvas, const MenuTabs& tabs, const MenuFrame& frame) {
    const std::array<std::pair<const char*, const char*>, 2> screens = {
        {{"Scoreboard", "Scores"}, {"Profile", "Profile"}}};
    // The two ends of the row; the mummies' button takes its middle.
    constexpr float kFirst = -320.0f;
    float x = kFirst;
    for (const auto& [scene, text] : screens) {
        if (!engine::SceneManager::IsRegistered(scene)) continue;
        const std::string target = scene;
        kit::AddButton(canvas.transform(), std::string(text) + "Button", text,
                       Box::At(frame.buttons, {kScreenButtonWidth, 120.0f}, {x, 0.0f}),
                       kit::Styles::kMenuButton)
            ->onClick()
            .Add(&canvas, [target] { Selvo::SceneController::GoToScene(target); });
        x += 640.0f;
    }
    if (x == kFirst)
        for (size_t i = 0; i + 1 < tabs.panels.size(); ++i)
            kit::AddLabel(tabs.panels[i]->transform(), "Footer",
                          "Tap a level to play  \xC2\xB7  Esc to quit", kit::Styles::kFooter,
                          Box::Span({0.0f, -0.09f}, {1.0f, -0.03f}));
}

// The "Show Mummy" / "Show Menu" button in the middle of the screen buttons'
// row. It hides the menu's body and its dimmed veil, so the marching mummies
// show in full; the first menu of the program's life opens that way.
void AddDanceButton(engine::GameObject& canvas, engine::RectTransform& body,
                    const MenuFrame& frame) {
    engine::Button* button = kit::AddButton(
        canvas.transform(), "DanceButton", DanceMummyButton::kShowMummy,
        Box::At(frame.buttons, {kScreenButtonWidth, 120.0f}), kit::Styles::kMenuButton);
    // It wakes when the scene's build ends, after its fields are set here.
    auto* dance = button->gameObject()->AddComponent<DanceMummyButton>();
    dance->buttonText = button->gameObject()->child(0)->GetComponent<engine::Text>();
    // "Show Mummy" is the row's longest text: it shrinks to stay on one line.
    dance->buttonText->setWordWrapping(false);
    dance->buttonText->setAutoSize(true);
    dance->buttonText->setFontSizeMin(Type::kFooter);
    dance->buttonText->setFontSizeMax(Type::kButton);
    if (engine::Image* veil = FindChildImage(canvas, "Background"))
        dance->uiButtons.emplace_back(veil->gameObject());
    dance->uiButtons.emplace_back(body.gameObject());
}

// A band just above the screen buttons while wins or run logs wait for the
// server, so the player knows the boards will catch up.
void AddOfflineMark(engine::GameObject& canvas, const MenuFrame& frame) {
    engine::Image* band = kit::AddPanel(canvas.transform(), "OfflineMark",
                                        Box::At(frame.buttons, {940.0f, 70.0f}, {0.0f, 108.0f}),
                                        Palette::kPanelRaised, "ui/pill");
    kit::AddFittedLabel(band->transform(), "Text",
                        "Offline \xC2\xB7 your scores will be sent later",
                        {Type::kFooter, Palette::kAccent}, Box::Fill({-40.0f, 0.0f}));
    canvas.AddComponent<OutboxIndicator>()->mark = band->gameObject();
}

// The way back to the how-to-play card, when the game has it: a round "?" under
// the share button at the title band's left end in a portrait window, a labelled
// button in the free space of the left column in a landscape one.
void AddHowToPlayButton(engine::Transform* ui, bool landscape) {
    if (!engine::SceneManager::IsRegistered(HowToPlayScene::kName)) return;
    engine::Button* button =
        landscape
            ? kit::AddButton(ui, "HowToPlayButton", "<b>?</b>  How to play",
                             Box::At({0.26f, 0.29f}, {560.0f, 120.0f}), kit::Styles::kMenuButton)
            : kit::AddButton(
                  ui, "HowToPlayButton", "<b>?</b>",
                  Box::At({0.0f, 0.867f}, {100.0f, 100.0f}, {58.0f, 0.0f}),
                  {Palette::kPanelRaised, {Type::kHeadline, Palette::kTitle}, "ui/circle"});
    button->onClick().Add(ui->gameObject(),
                          [] { Selvo::SceneController::GoToScene(HowToPlayScene::kName); });
}

}  // namespace

void RoomMenuScene::Build(engine::Scene&) {
    GameData* data = EnsureData();
    EnsureLongLivedObjects();
    const kit::ScreenParts screen = kit::AddScreen("");  // Escape quits from the menu
    const bool landscape = RebuildWhenTurned::IsLandscape();
    const MenuFrame frame = MenuFrame::For(landscape);
    screen.canvas->AddComponent<RebuildWhenTurned>()->scene = Scenes::kRoomMenu;
    // The mummies' slow march reads as smooth at 30 frames a second, at half
    // the drawing of 60; taps, keys and drags still wake the loop at once.
    engine::Application::targetFrameRate = 30;
    // The marching mummies show through the menu's dimmed background.
    BuildMenuWorld(*screen.camera, landscape);
    if (auto* background = FindChildImage(*screen.canvas, "Background"))
        background->setColor(Palette::kMenuVeil);
    BuildTitle(screen.ui, frame);
    // What the mummies' button hides: everything under the title band but the
    // round icon buttons.
    engine::RectTransform* body = kit::AddRect(screen.ui, "MenuBody", Box::Fill());
    BuildPlayerSummary(body, frame);
    const MenuTabs* tabs = BuildTabs(*body->gameObject(), data, frame);
    BuildScreenButtons(*body->gameObject(), *tabs, frame);
    SettingsScene::AddMenuButtons(screen.ui, frame.iconsRight, frame.iconsY);
    AddHowToPlayButton(body, landscape);
    AddDanceButton(*screen.canvas, *body, frame);
    AddOfflineMark(*screen.canvas, frame);
    // The event popup goes over everything, the icon buttons too.
    if (tabs->panels.size() > 3 && tabs->panels[3])
        if (auto* events = tabs->panels[3]->GetComponent<EventsManager>())
            BuildEventPopup(screen.ui, *events);
}

}  // namespace Korvane::Cryptsum

#include "scenes/ScoreboardScene.h"

#include <array>
#include <string>

#include "engine/Button.h"
#include "engine/Dropdown.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/LayoutElement.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "framework/core/SceneController.h"
#include "records/AppController.h"
#include "records/Player.h"
#include "records/Scoreboard.h"
#include "records/ScoreboardContent.h"
#include "records/ScoreboardEntry.h"
#include "scenes/Kit.h"
#include "scenes/Scenes.h"
#include "services/Loading.h"

namespace Korvane::Cryptsum {

namespace {

using engine::TextAnchor;
using kit::Box;
using kit::Palette;
using kit::Type;

// Canvas units: the bands at the top (title, selector, column names) and the
// pinned row at the bottom; the list takes the height between them.
constexpr float kMargin = 40.0f;
constexpr float kTitleHeight = 150.0f;
constexpr float kSelectorTop = 175.0f;
constexpr float kSelectorHeight = 110.0f;
constexpr float kHeaderTop = 305.0f;
constexpr float kHeaderHeight = 64.0f;
constexpr float kListTop = 380.0f;
constexpr float kListBottom = 170.0f;
constexpr float kRowHeight = 104.0f;
constexpr float kRowSpacing = 8.0f;

// The columns of a row, as fractions of its width: rank, username, score,
// country, date.
struct Column {
    const char* name;
    float from;
    float to;
    TextAnchor alignment;
};
constexpr std::array<Column, 5> kColumns = {{{"Rank", 0.0f, 0.10f, TextAnchor::MiddleCenter},
                                             {"Username", 0.11f, 0.53f, TextAnchor::MiddleLeft},
                                             {"Score", 0.53f, 0.66f, TextAnchor::MiddleRight},
                                             {"Country", 0.67f, 0.80f, TextAnchor::MiddleCenter},
                                             {"Date", 0.80f, 0.99f, TextAnchor::MiddleCenter}}};

// A band of fixed height hanging `top` units below the top of the parent.
Box TopBand(float top, float height, float sideMargin = kMargin) {
    return Box::Span({0.0f, 1.0f}, {1.0f, 1.0f}, {-2.0f * sideMargin, height},
                     {0.0f, -top - height / 2.0f});
}

// The five texts of a row, placed in their columns of `row`.
std::array<engine::Text*, 5> AddColumns(engine::Transform* row, const kit::TextStyle& style) {
    std::array<engine::Text*, 5> texts{};
    for (size_t i = 0; i < kColumns.size(); ++i) {
        const Column& column = kColumns[i];
        texts[i] = kit::AddLabel(row, column.name, "", {style.size, style.color, column.alignment},
                                 Box::Span({column.from, 0.0f}, {column.to, 1.0f}));
        texts[i]->setWordWrapping(false);
    }
    return texts;
}

void BuildEntry(engine::GameObject& root) {
    auto* rect = root.AddComponent<engine::RectTransform>();
    rect->setAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    rect->setSizeDelta({0.0f, kRowHeight});
    auto* layout = root.AddComponent<engine::LayoutElement>();
    layout->preferredHeight = kRowHeight;
    layout->minHeight = kRowHeight;
    auto* face = root.AddComponent<engine::Image>();
    face->setColor(Palette::kPanel);
    face->setSprite("ui/rounded:28");
    face->setRaycastTarget(false);
    const auto texts = AddColumns(root.transform(), {Type::kDetail, Palette::kText});
    texts[0]->setFontStyle(engine::Text::FontStyle::Bold);
    texts[0]->setColor(Palette::kAccent);
    texts[3]->setColor(Palette::kMuted);
    texts[4]->setColor(Palette::kMuted);
    auto* entry = root.AddComponent<ScoreboardEntry>();
    entry->_rank = texts[0];
    entry->_username = texts[1];
    entry->_score = texts[2];
    entry->_country = texts[3];
    entry->_time = texts[4];
    entry->_background = face;
}

// The title band with the way back to the menu at its left.
void BuildTitle(engine::Transform* ui) {
    engine::RectTransform* band = kit::AddRect(ui, "TitleBand", TopBand(0.0f, kTitleHeight, 0.0f));
    kit::AddPanel(band, "Band", Box::Fill(), Palette::kBand);
    // Centred, clear of the back button on both sides; shrinks on a narrow window.
    kit::AddFittedLabel(band, "Title", "<b>Scoreboard</b>", {Type::kScore, Palette::kTitle},
                        Box::Fill({-2.0f * (kMargin + 250.0f), 0.0f}));
    kit::AddButton(band, "BackButton", "\xE2\x80\xB9 Back",
                   Box::At({0.0f, 0.5f}, {230.0f, 104.0f}, {kMargin + 115.0f, 0.0f}),
                   kit::Styles::kMenuButton)
        ->onClick()
        .Add(band, [] { Selvo::SceneController::GoToScene(Scenes::kRoomMenu); });
}

struct ListParts {
    kit::ScrollListParts list;
    ScoreboardContent* content = nullptr;
    engine::GameObject* loading = nullptr;
    engine::GameObject* offline = nullptr;
};

// The column names, the scrolling rows, and the states shown in the rows' place:
// loading, offline, and an empty board.
ListParts BuildList(engine::Transform* ui) {
    ListParts parts;
    engine::RectTransform* header =
        kit::AddRect(ui, "ColumnNames", TopBand(kHeaderTop, kHeaderHeight));
    const std::array<const char*, 5> names = {"#", "Player", "Score", "Country", "Date"};
    // The column names in a size that keeps "Score" and "Country" apart at a
    // phone's width.
    const auto texts = AddColumns(header, {30.0f, Palette::kMuted});
    for (size_t i = 0; i < texts.size(); ++i) texts[i]->setText(names[i]);

    const Box area =
        Box::Span({0.0f, 0.0f}, {1.0f, 1.0f}, {-2.0f * kMargin, -(kListTop + kListBottom)},
                  {0.0f, (kListBottom - kListTop) / 2.0f});
    parts.list = kit::AddRowList(ui, "Rows", area, kRowSpacing);
    parts.content = parts.list.viewport->gameObject()->AddComponent<ScoreboardContent>();
    parts.content->rowsParent = parts.list.content;
    parts.content->scroll = parts.list.scroll;
    parts.content->keyStep = kRowHeight + kRowSpacing;

    engine::RectTransform* states = kit::AddRect(ui, "States", area);
    parts.loading = kit::AddRect(states, "LoadingGraphic", Box::Fill())->gameObject();
    engine::RectTransform* spinner = kit::AddRect(parts.loading->transform(), "Spinner",
                                                  Box::At({0.5f, 0.62f}, {160.0f, 160.0f}));
    engine::Instantiate(Selvo::Loading::MakePrefab(), spinner);
    kit::AddLabel(parts.loading->transform(), "Text", "Loading scores\xE2\x80\xA6",
                  kit::Styles::kMuted, Box::Span({0.0f, 0.45f}, {1.0f, 0.52f}));

    parts.offline = kit::AddRect(states, "OfflineGraphic", Box::Fill())->gameObject();
    kit::AddLabel(parts.offline->transform(), "Title", "<b>Offline, retrying\xE2\x80\xA6</b>",
                  {Type::kHeader, Palette::kAccent},
                  Box::Span({0.0f, 0.55f}, {1.0f, 0.55f}, {0.0f, 90.0f}, {0.0f, 45.0f}));
    // The two lines hang below the title, a fixed height that a low window keeps.
    kit::AddLabel(parts.offline->transform(), "Text",
                  "The server cannot be reached.\nThe scores appear as soon as it answers.",
                  kit::Styles::kMuted,
                  Box::Span({0.0f, 0.54f}, {1.0f, 0.54f}, {0.0f, 130.0f}, {0.0f, -65.0f}));
    parts.offline->SetActive(false);

    engine::Text* empty = kit::AddLabel(
        states, "EmptyMessage", "No scores on this board yet.\nPlay it to be the first!",
        kit::Styles::kEmpty, Box::Span({0.0f, 0.45f}, {1.0f, 0.65f}));
    parts.content->emptyMessage = empty->gameObject();
    empty->gameObject()->SetActive(false);
    return parts;
}

// The player's own row, pinned below the list when the rows do not reach them.
ScoreboardEntry* BuildPinnedRow(engine::Transform* ui) {
    engine::RectTransform* place =
        kit::AddRect(ui, "PinnedRow",
                     Box::Span({0.0f, 0.0f}, {1.0f, 0.0f}, {-2.0f * kMargin, kRowHeight},
                               {0.0f, (kListBottom - kRowSpacing) / 2.0f}));
    engine::GameObject* row = engine::Instantiate(ScoreboardScene::EntryPrefab(), place);
    auto* rect = row->GetComponent<engine::RectTransform>();
    rect->setAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    rect->setSizeDelta({0.0f, 0.0f});
    row->SetActive(false);
    return row->GetComponent<ScoreboardEntry>();
}

}  // namespace

engine::Prefab ScoreboardScene::EntryPrefab() {
    return engine::Prefab{"ScoreboardEntry", BuildEntry};
}

void ScoreboardScene::Build(engine::Scene&) {
    const kit::ScreenParts screen = kit::AddScreen(Scenes::kRoomMenu);
    BuildTitle(screen.ui);
    const kit::DropdownParts selector =
        kit::AddDropdown(screen.ui, "LocationSelector", TopBand(kSelectorTop, kSelectorHeight),
                         {"Overall"}, {}, kSelectorHeight);
    // The open list of boards ends above the screen's bottom edge, on a landscape
    // window too (it scrolls when there are more boards).
    const float below =
        screen.ui->gameObject()->GetComponent<engine::RectTransform>()->rect().height -
        kSelectorTop - kSelectorHeight - kMargin;
    if (below > kSelectorHeight && below < selector.dropdown->maxListHeight())
        selector.dropdown->setMaxListHeight(below);
    const ListParts list = BuildList(screen.ui);
    ScoreboardEntry* pinned = BuildPinnedRow(screen.ui);

    auto* board = screen.canvas->AddComponent<Scoreboard>();
    list.content->pinned = pinned;
    list.content->entryTemplate = EntryPrefab();
    board->_scoreboardContent = list.content;
    board->_locationSelector = selector.dropdown;
    board->loadingGraphic = list.loading;
    board->offlineGraphic = list.offline;
    board->listFace = Palette::kPanelRaised;
    board->listChosen = engine::Color::Lerp(Palette::kPanelRaised, Palette::kAccent, 0.35f);
    board->listText = Palette::kText;
}

}  // namespace Korvane::Cryptsum

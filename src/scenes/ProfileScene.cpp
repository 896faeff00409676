/*
 * Lays out the profile screen as a tree of UI objects and connects its controls to the components
 * that fill it and act on taps. Build registers the card template, makes the screen, sizes one
 * centred column and hangs the sections on it from top to bottom. The sections are placed by
 * fractions of the column's height, so moving one means checking its neighbours. The name section
 * must come before the danger zone, because the UsernameText it creates also carries out the
 * deletion. Score cards are not made during the build: the list gets a template for them through
 * AppController's registry.
 */
#include "scenes/ProfileScene.h"

#include <algorithm>
#include <string>

#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/InputField.h"
#include "engine/LayoutElement.h"
#include "engine/Prefab.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "framework/core/SceneController.h"
#include "records/AppController.h"
#include "records/PerformanceDisplay.h"
#include "records/PlayerInfo.h"
#include "records/PlayerPerformance.h"
#include "records/PlayerResetDataButton.h"
#include "records/UsernameText.h"
#include "scenes/Kit.h"
#include "scenes/Scenes.h"

namespace Korvane::Cryptsum {

namespace {

using engine::Color;
using kit::Box;
using kit::Palette;
using kit::Type;

// Used for the offline row as well, so the notice takes the same height in the list as a card.
constexpr float kCardHeight = 210.0f;
constexpr float kCardSpacing = 24.0f;
// The screen's column: a phone's width, centred on wider windows.
constexpr float kColumnWidth = 1000.0f;
constexpr const char* kStar = "\xE2\x98\x85";
constexpr Color kDimStar{0.29f, 0.27f, 0.35f, 1.0f};
constexpr Color kDanger{0.55f, 0.16f, 0.16f, 1.0f};

// Five stars in a row: the dim ones behind, the earned ones (the holder's
// children, hidden until the card shows them) over them.
engine::GameObject* AddStarRow(engine::Transform* card) {
    engine::RectTransform* row =
        kit::AddRect(card, "StarRow", Box::Span({0.035f, 0.1f}, {0.5f, 0.48f}));
    engine::RectTransform* holder = kit::AddRect(row, "Stars", Box::Fill());
    for (int i = 0; i < 5; ++i) {
        // Each star gets a fifth of the row: i = 2 spans 0.4 to 0.6. The holder fills the row, so
        // a lit star lands exactly on its dim twin.
        const Box cell = Box::Span({0.2f * static_cast<float>(i), 0.0f},
                                   {0.2f * static_cast<float>(i + 1), 1.0f});
        kit::AddLabel(row, "Dim" + std::to_string(i + 1), kStar, {Type::kLarge, kDimStar}, cell);
        kit::AddLabel(holder, "Star" + std::to_string(i + 1), kStar,
                      {Type::kLarge, Palette::kAccent}, cell)
            ->gameObject()
            ->SetActive(false);
    }
    // The lit stars draw over the dim ones.
    holder->SetAsLastSibling();
    // The holder is returned rather than the row, so the card can switch lit stars without
    // touching the dim ones. It has only the five stars as children, in order from the left.
    return holder->gameObject();
}

// Turns an empty root into one score card. The labels made with empty text are handed to
// PerformanceDisplay, while the fixed captions need no pointer.
void BuildCard(engine::GameObject& root) {
    auto* rect = root.AddComponent<engine::RectTransform>();
    // Stretches across the parent's width and hangs from its top edge; the height comes from the
    // layout element below, where the minimum equals the preferred height so that a crowded list
    // scrolls instead of squeezing its cards.
    rect->setAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    auto* element = root.AddComponent<engine::LayoutElement>();
    element->preferredHeight = kCardHeight;
    element->minHeight = kCardHeight;
    auto* face = root.AddComponent<engine::Image>();
    face->setColor(Palette::kPanelRaised);
    face->setSprite("ui/rounded:36");
    // The whole face takes taps, which makes the full card the button, not just its "View board"
    // caption.
    face->setRaycastTarget(true);
    auto* button = root.AddComponent<engine::Button>();
    button->setTargetGraphic(face);

    auto* display = root.AddComponent<PerformanceDisplay>();
    engine::Transform* card = rect;
    display->_name = kit::AddFittedLabel(
        card, "Name", "", {Type::kName, Palette::kText, engine::TextAnchor::MiddleLeft},
        Box::Span({0.035f, 0.5f}, {0.66f, 0.92f}));
    display->_starHolder = AddStarRow(card);
    kit::AddLabel(card, "BestCaption", "Best",
                  {Type::kFooter, Palette::kMuted, engine::TextAnchor::MiddleRight},
                  Box::Span({0.5f, 0.55f}, {0.76f, 0.9f}));
    display->_maxScore = kit::AddFittedLabel(
        card, "MaxScore", "", {Type::kLarge, Palette::kText, engine::TextAnchor::MiddleRight},
        Box::Span({0.5f, 0.12f}, {0.76f, 0.55f}));
    display->_rank = kit::AddFittedLabel(card, "Rank", "", {Type::kScore, Palette::kAccent},
                                         Box::Span({0.78f, 0.35f}, {0.97f, 0.9f}));
    kit::AddFittedLabel(card, "ViewBoard", "View board", {Type::kFooter, Palette::kMuted},
                        Box::Span({0.76f, 0.08f}, {0.99f, 0.38f}), 18.0f);
    button->onClick().Add(display, [display] { display->GoToScoreboard(); });
}

// The title band with the back button.
void BuildHeader(engine::Transform* ui) {
    // Made before the title and the back button, so it draws behind them.
    kit::AddPanel(ui, "TitleBand", Box::Span({0.0f, 0.9f}, {1.0f, 0.975f}), Palette::kBand);
    kit::AddFittedLabel(ui, "Title", "<b>PROFILE</b>", {Type::kHeadline, Palette::kTitle},
                        Box::Span({0.25f, 0.9f}, {0.75f, 0.975f}), 40.0f);
    // Both horizontal anchors are 0, so the width is a fixed 220 with its centre 140 from the left
    // edge: the button covers 30 to 250 whatever the window's width.
    engine::Button* back =
        kit::AddButton(ui, "BackButton", "Back",
                       Box::Span({0.0f, 0.91f}, {0.0f, 0.965f}, {220.0f, 0.0f}, {140.0f, 0.0f}),
                       kit::Styles::kMenuButton);
    back->onClick().Add(back, [] { Selvo::SceneController::GoToScene(Scenes::kRoomMenu); });
}

// Carries the name component out of BuildName so that Build can pass it on to the delete popup.
struct NameParts {
    UsernameText* username = nullptr;
};

// The name field with its rename button and the feedback line under them.
NameParts BuildName(engine::Transform* column) {
    // Sits on the field's top edge at 0.935: a height of 52 centred 30 above it leaves a gap of 4
    // and ends at 56.
    kit::AddLabel(column, "NameCaption", "Your name",
                  {Type::kFooter, Palette::kMuted, engine::TextAnchor::MiddleLeft},
                  Box::Span({0.0f, 0.935f}, {1.0f, 0.935f}, {0.0f, 52.0f}, {0.0f, 30.0f}));
    kit::ControlStyle fieldStyle;
    fieldStyle.text = {Type::kName, Palette::kText, engine::TextAnchor::MiddleLeft};
    // The length limit is UsernameText's own constant, so the field and the component behind it
    // share one value.
    kit::TextFieldParts field = kit::AddTextField(
        column, "NameField", Box::Span({0.0f, 0.86f}, {0.69f, 0.935f}), "Your name",
        engine::InputField::ContentType::Standard, UsernameText::kMaxLength, fieldStyle);
    // Without wrapping, a long name stays on one line and shrinks, down to size 28 at the least.
    field.text->setWordWrapping(false);
    field.text->setAutoSize(true);
    field.text->setFontSizeMin(28.0f);
    field.text->setFontSizeMax(Type::kName);
    engine::Button* rename =
        kit::AddButton(column, "RenameButton", "<b>Rename</b>",
                       Box::Span({0.72f, 0.86f}, {1.0f, 0.935f}), kit::Styles::kMainAction);
    kit::FitButtonLabel(*rename);
    engine::Text* feedback =
        kit::AddFittedLabel(column, "NameFeedback", "",
                            {Type::kFooter, Palette::kMuted, engine::TextAnchor::MiddleLeft},
                            Box::Span({0.0f, 0.815f}, {1.0f, 0.86f}), 20.0f);

    NameParts parts;
    // The component lives on the field's own object and reaches the input and the feedback line
    // through the two pointers set here.
    parts.username = field.field->gameObject()->AddComponent<UsernameText>();
    parts.username->_text = field.field;
    parts.username->_nameChangeFeedbackText = feedback;
    UsernameText* username = parts.username;
    rename->onClick().Add(username, [username] { username->ChangeUsername(); });
    // Ending the edit renames just as the button does, so ChangeUsername can be reached both ways.
    // The text passed by the event is ignored, since the component already holds the field.
    field.field->onEndEdit().Add(username,
                                 [username](const std::string&) { username->ChangeUsername(); });
    return parts;
}

// One tile of the summary: a caption over a value.
engine::Text* AddStatTile(engine::Transform* row, const std::string& name,
                          const std::string& caption, float from, float to) {
    // `from` and `to` are fractions of the row's width. Without a caption the value gets nearly
    // the whole tile; with one it keeps to the lower part.
    engine::Image* tile = kit::AddPanel(row, name, Box::Span({from, 0.0f}, {to, 1.0f}),
                                        Palette::kPanel, "ui/rounded:32");
    if (!caption.empty())
        kit::AddLabel(tile->transform(), "Caption", caption, {Type::kFooter, Palette::kMuted},
                      Box::Span({0.0f, 0.55f}, {1.0f, 0.9f}));
    // Two lines at most ("Overall Score:" over the score and rank), shrunk to fit.
    engine::Text* value =
        kit::AddLabel(tile->transform(), "Value", "", {Type::kBody, Palette::kText},
                      caption.empty() ? Box::Span({0.04f, 0.08f}, {0.96f, 0.92f})
                                      : Box::Span({0.04f, 0.1f}, {0.96f, 0.58f}));
    value->setAutoSize(true);
    value->setFontSizeMin(18.0f);
    value->setFontSizeMax(Type::kBody);
    return value;
}

// Stars, completion and overall score with rank, labelled.
void BuildSummary(engine::Transform* column) {
    engine::RectTransform* row =
        kit::AddRect(column, "Summary", Box::Span({0.0f, 0.69f}, {1.0f, 0.805f}));
    auto* info = row->gameObject()->AddComponent<PlayerInfo>();
    info->_type = "profile";
    // The tiles leave gaps of 0.03 between them: in a column 1000 wide they measure 300, 300 and
    // 340 with 30 between. The star and score tiles have no caption, so their text has to bring
    // its own label.
    info->_starCount = AddStatTile(row, "StarTile", "", 0.0f, 0.3f);
    info->_completionText = AddStatTile(row, "CompletionTile", "Completion", 0.33f, 0.63f);
    info->_scoreText = AddStatTile(row, "ScoreTile", "", 0.66f, 1.0f);
}

struct ListParts {
    PlayerPerformance* performance = nullptr;
};

// The cards, the placeholder for a player with no score yet and the notice shown
// while the server cannot be reached.
ListParts BuildList(engine::Transform* column) {
    kit::AddLabel(column, "ListHeading", "<b>Your boards</b>",
                  {Type::kHeader, Palette::kText, engine::TextAnchor::MiddleLeft},
                  Box::Span({0.0f, 0.635f}, {1.0f, 0.675f}));
    const Box area = Box::Span({0.0f, 0.135f}, {1.0f, 0.625f});
    kit::ScrollListParts list = kit::AddRowList(column, "Cards", area, kCardSpacing);
    // Lies inside the list's area, so it starts hidden and is handed to PlayerPerformance as the
    // default content.
    engine::Text* placeholder = kit::AddLabel(
        column, "NoScores", "No scores yet.\nWin a level and its board shows up here.",
        kit::Styles::kEmpty, Box::Span({0.0f, 0.45f}, {1.0f, 0.6f}));
    placeholder->gameObject()->SetActive(false);

    // A row after the cards, so that it never hides those already shown.
    engine::Image* offline =
        kit::AddPanel(kit::AddListRow(list, "OfflineRow", kCardHeight), "Offline", Box::Fill(),
                      Palette::kPanel, "ui/rounded:32");
    kit::AddFittedLabel(
        offline->transform(), "Text", "<b>Offline</b>: the server cannot be reached.\nRetrying...",
        {Type::kDetail, Palette::kTitle}, Box::Span({0.04f, 0.1f}, {0.96f, 0.9f}), 20.0f)
        ->setWordWrapping(true);

    ListParts parts;
    parts.performance = list.viewport->gameObject()->AddComponent<PlayerPerformance>();
    parts.performance->_content = list.content;
    parts.performance->_defaultContent = placeholder->gameObject();
    // The notice is the whole list row, the panel's parent. Hiding only the panel would leave an
    // empty row of card height behind.
    parts.performance->_offlineNotice = offline->transform()->parent()->gameObject();
    parts.performance->_scroll = list.scroll;
    return parts;
}

// The confirmation asked before the profile is deleted.
void BuildDeletePopup(engine::Transform* ui, UsernameText* username, engine::Button* open) {
    // Hangs from the screen's root rather than the column, so it is not confined to the column's
    // width.
    kit::PopupParts popup = kit::AddPopup(ui, "DeletePopup", "Delete profile?");
    kit::AddLabel(popup.card->transform(), "Message",
                  "Your name, stars and scores on this device are erased and a new player "
                  "is made. This cannot be undone.",
                  {Type::kBody, Palette::kHudText}, Box::Span({0.08f, 0.42f}, {0.92f, 0.72f}));
    engine::Button* confirm = kit::AddButton(
        popup.card->transform(), "ConfirmDelete", "<b>Delete</b>",
        Box::Span({0.08f, 0.12f}, {0.48f, 0.3f}), {kDanger, {Type::kAction, Palette::kHudText}});
    engine::Button* cancel =
        kit::AddButton(popup.card->transform(), "CancelDelete", "Cancel",
                       Box::Span({0.52f, 0.12f}, {0.92f, 0.3f}), kit::Styles::kMenuButton);
    engine::GameObject* root = popup.root->gameObject();
    // Starts closed; the opening button only shows it, and nothing is deleted before the confirm
    // button is pressed.
    root->SetActive(false);
    open->onClick().Add(open, [root] { root->SetActive(true); });
    cancel->onClick().Add(cancel, [root] { root->SetActive(false); });
    confirm->onClick().Add(username, [username, root] {
        // Closes the popup before the deletion starts, so it is already gone whatever
        // DeleteProfile does next.
        root->SetActive(false);
        username->DeleteProfile();
    });
}

// The two-step reset and the deletion at the foot of the column.
void BuildDangerZone(engine::Transform* ui, engine::Transform* column, UsernameText* username) {
    // The label starts with the component's own idle text, so the button and PlayerResetDataButton
    // agree before the first tap.
    engine::Button* reset =
        kit::AddButton(column, "ResetButton", PlayerResetDataButton::kIdleText,
                       Box::Span({0.0f, 0.03f}, {0.49f, 0.105f}), kit::Styles::kMenuButton);
    // Relies on AddButton making the label its first child; a change to that order in the kit
    // would break this lookup.
    engine::Text* resetLabel = reset->gameObject()->child(0)->GetComponent<engine::Text>();
    resetLabel->setWordWrapping(true);
    resetLabel->setAutoSize(true);
    resetLabel->setFontSizeMin(20.0f);
    resetLabel->setFontSizeMax(Type::kButton);
    auto* twoStep = reset->gameObject()->AddComponent<PlayerResetDataButton>();
    twoStep->_text = resetLabel;
    // Every tap goes to the same method; the component itself keeps track of which of the two
    // steps it is at.
    reset->onClick().Add(twoStep, [twoStep] { twoStep->Click(); });

    engine::Button* remove = kit::AddButton(column, "DeleteProfileButton", "Delete profile",
                                            Box::Span({0.51f, 0.03f}, {1.0f, 0.105f}),
                                            {kDanger, {Type::kButton, Palette::kHudText}});
    // The popup needs both parents' worth of context: the screen to cover, and the button in the
    // column that opens it.
    BuildDeletePopup(ui, username, remove);
}

// The performance card in the template registry, for the list to make.
void EnsureCardTemplate() {
    // Registers only when the name is free, so coming back to this screen keeps the template
    // already there.
    if (!AppController::FindTemplate("performanceDisplay"))
        AppController::TemplateRegistry["performanceDisplay"] = ProfileScene::CardTemplate();
}

}  // namespace

void ProfileScene::Build(engine::Scene&) {
    EnsureCardTemplate();
    // The scene named here is where Escape leads. BuildHeader gives the back button the same one,
    // so change both together.
    const kit::ScreenParts screen = kit::AddScreen(Scenes::kRoomMenu);
    BuildHeader(screen.ui);
    // As wide as kColumnWidth, less on a window narrower than that (a tall phone).
    const float room = screen.ui->gameObject()->GetComponent<engine::RectTransform>()->rect().width;
    // Leaves 40 on each side: room for 900 gives a column of 820, and from 1080 up it stays at
    // 1000. A width of zero falls back to the full column.
    const float width = room > 0.0f ? std::min(kColumnWidth, room - 80.0f) : kColumnWidth;
    // Ends at 0.9, where the title band begins, so the sections' fractions are of that shorter
    // height: 0.5 in the column is 0.45 of the screen.
    engine::RectTransform* column =
        kit::AddRect(screen.ui, "Column", Box::Span({0.5f, 0.0f}, {0.5f, 0.9f}, {width, 0.0f}));
    const NameParts name = BuildName(column);
    BuildSummary(column);
    BuildList(column);
    // Comes last so that the popup, added to the screen's root, draws over the header and the
    // column.
    BuildDangerZone(screen.ui, column, name.username);
}

// Pairs the object's name with BuildCard; the card's parts are made when the prefab is used, not
// here.
engine::Prefab ProfileScene::CardTemplate() {
    return engine::Prefab{"PerformanceDisplay", BuildCard};
}

}  // namespace Korvane::Cryptsum

// The battle's interface: header, question row, keyboard, banners, tutorial and
// the end popups, built with the scene kit.
#include <functional>
#include <string>

#include "battle/BattleKeyboard.h"
#include "battle/GameManager.h"
#include "battle/InterfaceKeyboardAnimation.h"
#include "battle/KeyboardFit.h"
#include "battle/Tutorial.h"
#include "battle/UIShield.h"
#include "battle/UISum.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/EventSystem.h"
#include "engine/GameObject.h"
#include "engine/HorizontalLayoutGroup.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/Text.h"
#include "scenes/BattleParts.h"
#include "scenes/GameScene.h"
#include "scenes/Kit.h"
#include "scenes/ScoreboardScene.h"
#include "services/RebuildWhenTurned.h"
#include "services/ads/AdsManager.h"

namespace Korvane::Cryptsum::battle_scene {

namespace {

using engine::Color;
using glm::vec2;
using kit::Box;
using kit::Palette;
using kit::Type;

constexpr Color kInvisibleTint{0.4f, 0.0f, 0.0f, 0.0f};
constexpr Color kAnswered{0.3f, 0.85f, 0.4f, 1.0f};

// The header's band and the question row hang from the top of the screen, their
// edges given in the layout data as fractions of the portrait canvas's height:
// on a landscape window (a lower canvas) they keep their size in canvas units,
// so the header holds its texts and the cards stay below it, instead of
// shrinking with the window's height.
constexpr float kPortraitHeight = 1920.0f;

// Canvas units from the top of the screen down to a fraction of the portrait height.
float FromTop(float fraction) {
    return (1.0f - fraction) * kPortraitHeight;
}

// A full-width band `top` to `bottom` canvas units below the screen's top edge.
Box BandFromTop(float top, float bottom) {
    return Box::Span({0.0f, 1.0f}, {1.0f, 1.0f}, {0.0f, bottom - top},
                     {0.0f, -(top + bottom) / 2.0f});
}

// The corridor's free band runs from the keyboard's top edge (a fraction of the
// screen's height) up to the question row's bottom edge (a distance from the
// top). A point `along` that band (0 at the keyboard, 1 at the row), as an
// anchor height and an offset that together hold at any window height.
vec2 AlongCorridor(const LayoutData::BattleLayout& layout, float along) {
    const float anchor = layout.KeyboardTop + along * (1.0f - layout.KeyboardTop);
    return {anchor, -along * FromTop(layout.QuestionRowBottom)};
}

// A keyboard key or popup button: bold label on a rounded face.
engine::Button* AddHudButton(engine::Transform* parent, const std::string& name,
                             const std::string& label, const Box& box, Color color, float fontSize,
                             Color labelColor = Palette::kHudText,
                             const std::string& sprite = "ui/rounded:28") {
    return kit::AddButton(parent, name, "<b>" + label + "</b>", box,
                          {color, {fontSize, labelColor}, sprite});
}

// One question card: a card in its monster's outline colour (set by UISum) with a
// dark face inside, so the colour frames white text that stays readable whatever
// the question type.
UISum* AddQuestionCard(engine::Transform* row, int index, vec2 size) {
    engine::Image* background =
        kit::AddPanel(row, "Sum" + std::to_string(index), Box::At({0.5f, 0.5f}, size),
                      Color(1.0f, 1.0f, 1.0f, 1.0f), "ui/rounded:30", true);
    engine::Transform* entry = background->transform();
    kit::AddPanel(entry, "Face", Box::Fill({-14.0f, -14.0f}), Palette::kHudInset, "ui/rounded:24");
    engine::Image* active = kit::AddPanel(entry, "Active", Box::Span({0.2f, 0.05f}, {0.8f, 0.11f}),
                                          Palette::kHudAccent, "ui/pill");
    // Answered: a green badge with a tick on the card's top-right corner, clear
    // of the question text.
    engine::Image* answered =
        kit::AddPanel(entry, "Answered", Box::At({1.0f, 1.0f}, {64.0f, 64.0f}, {-16.0f, -16.0f}),
                      kAnswered, "ui/circle");
    kit::AddPanel(answered->transform(), "Tick", Box::Fill({-22.0f, -22.0f}), Palette::kHudDarkText,
                  "ui/check");
    engine::Text* question = kit::AddLabel(entry, "Question", "", {Type::kLarge, Palette::kHudText},
                                           Box::Span({0.0f, 0.5f}, {1.0f, 0.92f}, {-28.0f, 0.0f}));
    question->setWordWrapping(false);
    question->setAutoSize(true);
    question->setFontSizeMin(28.0f);
    question->setFontSizeMax(Type::kLarge);
    engine::Text* answer = kit::AddLabel(entry, "Answer", "?", {Type::kKey, Palette::kHudAccent},
                                         Box::Span({0.0f, 0.12f}, {1.0f, 0.5f}));
    auto* sum = background->gameObject()->AddComponent<UISum>();
    sum->sumText = question;
    sum->answerText = answer;
    sum->background = background;
    sum->sumActiveImage = active->gameObject();
    sum->sumAnsweredImage = answered->gameObject();
    sum->wrongAnswerFlashTime = 0.15f;
    sum->backgroundAlpha = 1.0f;
    sum->defaultColor = Palette::kHudAccent;
    active->gameObject()->SetActive(false);
    answered->gameObject()->SetActive(false);
    background->gameObject()->SetActive(false);
    return sum;
}

// One key of the keyboard with its press and flash overlays; a tap sends the
// number (or the clear key) to the game manager.
InterfaceKeyboardAnimation* AddKey(engine::Transform* keys, BattleKeyboard& keyboard,
                                   std::int32_t number, vec2 size, vec2 position) {
    const bool clear = number == BattleKeyboard::kClearKey;
    engine::Button* key = AddHudButton(
        keys, clear ? std::string("KeyClear") : "Key" + std::to_string(number),
        clear ? std::string("C") : std::to_string(number), Box::At({0.5f, 0.5f}, size, position),
        clear ? Palette::kHudClearKey : Palette::kHudKey, Type::kKey);
    const Color accent = Palette::kHudAccent;
    engine::Image* press =
        kit::AddPanel(key->transform(), "Press", Box::Fill(), Color(1.0f, 1.0f, 1.0f, 0.0f));
    engine::Image* flash = kit::AddPanel(key->transform(), "Flash", Box::Fill(),
                                         Color(accent.r, accent.g, accent.b, 0.0f));
    press->setRole(engine::ImageRole::Overlay);
    flash->setRole(engine::ImageRole::Overlay);
    auto* animation = key->gameObject()->AddComponent<InterfaceKeyboardAnimation>();
    animation->buttonPressVFXImage = press;
    animation->flashVFXImage = flash;
    animation->scaleSize = 0.92f;
    animation->scaleTime = 0.06f;
    animation->colorFlashTime = 0.08f;
    key->onClick().Add(key, [number] {
        if (GameManager* manager = GameManager::Instance()) manager->OnClickKey(number);
    });
    keyboard.keys[clear ? 10 : static_cast<size_t>(number)] = key;
    return animation;
}

// What an end panel's button does: on the panels of a lost run it asks the advert
// manager, which shows an advert before the scene (or the menu, during play);
// elsewhere it loads the scene at once.
std::function<void()> GoTo(AdsManager* adverts, const char* scene) {
    if (!adverts) return [scene] { engine::SceneManager::LoadScene(scene); };
    return [ads = engine::Ref<AdsManager>(adverts), scene] {
        if (AdsManager* manager = ads.get())
            manager->SetNextSceneName(scene);
        else
            engine::SceneManager::LoadScene(scene);
    };
}

// One end popup: the kit's modal card with Retry (the main action, in the accent
// colour) and Menu; the end panels of a run add Scores, the board of the level
// just played.
engine::Image* AddEndPopup(engine::Transform* canvas, const std::string& name,
                           const std::string& title, bool withScores = false,
                           AdsManager* adverts = nullptr) {
    engine::Image* p = kit::AddPopup(canvas, name, title).root;
    // Retry, Menu and Scores: 380, 220 and 250 wide with 25 between, centred, in
    // a size that fits the narrow ones.
    const float retryX = withScores ? -260.0f : -230.0f;
    const float menuX = withScores ? 65.0f : 230.0f;
    const float retryWidth = withScores ? 380.0f : 420.0f;
    const float menuWidth = withScores ? 220.0f : 420.0f;
    const float labelSize = withScores ? Type::kAction : Type::kKey;
    AddHudButton(p->transform(), "Retry", "Retry",
                 Box::At({0.5f, 0.18f}, {retryWidth, 150.0f}, {retryX, 0.0f}), Palette::kHudAccent,
                 labelSize, Palette::kHudDarkText, "ui/pill")
        ->onClick()
        .Add(p, GoTo(adverts, GameScene::kName));
    AddHudButton(p->transform(), "Menu", "Menu",
                 Box::At({0.5f, 0.18f}, {menuWidth, 150.0f}, {menuX, 0.0f}), Palette::kHudKey,
                 labelSize, Palette::kHudText, "ui/pill")
        ->onClick()
        .Add(p, GoTo(adverts, "RoomMenu"));
    if (withScores)
        AddHudButton(p->transform(), "Scores", "Scores",
                     Box::At({0.5f, 0.18f}, {250.0f, 150.0f}, {325.0f, 0.0f}), Palette::kHudKey,
                     labelSize, Palette::kHudText, "ui/pill")
            ->onClick()
            .Add(p, GoTo(adverts, ScoreboardScene::kName));
    return p;
}

// The room of the run ("Room 2 / 3") in the header, between the level's name and
// the timer, quieter than either.
engine::Text* AddRoomLabel(engine::Transform* header) {
    engine::Text* room = kit::AddFittedLabel(
        header, "LevelRoom", "",
        {Type::kDetail, Palette::kHudText.WithAlpha(0.75f), engine::TextAnchor::MiddleRight},
        Box::Span({0.5f, 0.0f}, {0.72f, 1.0f}, {-30.0f, 0.0f}, {-10.0f, 0.0f}));
    return room;
}

// A room's figures on an end panel: four columns (seconds, right, wrong,
// beaten) under the title, each a bold number over its caption.
EndPanelParts::RoomStats AddRoomStats(engine::Transform* popup) {
    engine::RectTransform* row =
        kit::AddRect(popup, "RoomStats", Box::Span({0.1f, 0.6f}, {0.9f, 0.705f}));
    const kit::TextStyle style{Type::kDetail, Palette::kHudText};
    auto column = [&](int i, const std::string& name) {
        const float x = static_cast<float>(i) * 0.25f;
        engine::Text* text =
            kit::AddLabel(row, name, "", style, Box::Span({x, 0.0f}, {x + 0.25f, 1.0f}));
        text->setWordWrapping(false);
        return text;
    };
    return {column(0, "Seconds"), column(1, "Right"), column(2, "Wrong"), column(3, "Beaten")};
}

// Where the run stands in a level of several rooms, in the middle of a room's
// end panel: a pip per room (the cleared ones filled) over a line saying it.
// The panel fills and shows it; hidden otherwise.
void AddRoomProgress(engine::Transform* popup) {
    engine::RectTransform* block =
        kit::AddRect(popup, "RoomProgress", Box::Span({0.1f, 0.36f}, {0.9f, 0.54f}));
    kit::AddLabel(block, "Pips", "",
                  {Type::kBanner, Palette::kHudAccent, engine::TextAnchor::LowerCenter},
                  Box::Span({0.0f, 0.5f}, {1.0f, 1.0f}, {0.0f, 0.0f}, {0.0f, 6.0f}))
        ->setWordWrapping(false);
    kit::AddLabel(block, "Caption", "",
                  {Type::kBody, Palette::kHudText.WithAlpha(0.8f), engine::TextAnchor::UpperCenter},
                  Box::Span({0.0f, 0.0f}, {1.0f, 0.5f}, {0.0f, 0.0f}, {0.0f, -6.0f}));
    block->gameObject()->SetActive(false);
}

// Why the pause panel ended the run, under its title: the run cannot resume.
void AddPauseReason(engine::Transform* popup) {
    engine::Text* reason = kit::AddLabel(
        popup, "Reason", "The run ends when the game loses focus.\nRetry plays the room again.",
        {Type::kBody, Palette::kHudText}, Box::Span({0.1f, 0.42f}, {0.9f, 0.68f}));
    reason->setWordWrapping(true);
}

// The level's five stars, over the score line of the level's last panel.
std::vector<engine::Text*> AddStars(engine::Transform* scores) {
    engine::RectTransform* row =
        kit::AddRect(scores, "Stars", Box::Span({0.15f, 0.0f}, {0.85f, 0.3f}));
    std::vector<engine::Text*> stars;
    for (int i = 0; i < 5; ++i) {
        const float x = static_cast<float>(i) * 0.2f;
        engine::Text* star = kit::AddLabel(row, "Star" + std::to_string(i + 1), "\xE2\x98\x85",
                                           {Type::kBanner, Palette::kHudAccent},
                                           Box::Span({x, 0.0f}, {x + 0.2f, 1.0f}));
        star->setWordWrapping(false);
        stars.push_back(star);
    }
    return stars;
}

void Place(engine::GameObject* object, glm::vec2 min, glm::vec2 max) {
    auto* rect = object->GetComponent<engine::RectTransform>();
    rect->setAnchors(min, max);
    rect->setSizeDelta({0.0f, 0.0f});
    rect->setAnchoredPosition({0.0f, 0.0f});
}

// A window wider than tall leaves the popups little height: the room's figures,
// the score line, the stars and the banners close up and shrink to fit between
// the title and the buttons.
void FitEndPanelsToWideWindow(const EndPanelParts& parts, engine::GameObject* scores) {
    if (engine::Screen::width() <= engine::Screen::height()) return;
    for (const EndPanelParts::RoomStats& stats : parts.roomStats) {
        Place(stats.seconds->transform()->parent()->gameObject(), {0.1f, 0.64f}, {0.9f, 0.725f});
        for (engine::Text* text : {stats.seconds, stats.right, stats.wrong, stats.beaten})
            text->setFontSize(kit::TextScale::Apply(Type::kFooter));
    }
    // The score line from 0.48 to 0.61 of the height; the rest placed against it.
    Place(scores, {0.08f, 0.48f}, {0.92f, 0.61f});
    for (engine::Text* text : {parts.score, parts.high, parts.rank}) {
        text->setAutoSize(true);
        text->setFontSizeMin(28.0f);
        text->setFontSizeMax(Type::kTimer);
    }
    Place(parts.stars.front()->transform()->parent()->gameObject(), {0.15f, -0.54f},
          {0.85f, -0.04f});
    for (engine::Text* star : parts.stars) star->setFontSize(Type::kHeadline);
    Place(parts.newHigh, {0.0f, -0.96f}, {1.0f, -0.58f});
    Place(parts.newLeader, {0.0f, -1.38f}, {1.0f, -1.0f});
    // The notes' lines are short here: their text shrinks to its line.
    for (engine::GameObject* note : {parts.newHigh, parts.newLeader})
        if (auto* text = note->GetComponent<engine::Text>()) {
            text->setAutoSize(true);
            text->setFontSizeMin(20.0f);
            text->setFontSizeMax(Type::kKey);
        }
}

}  // namespace

HudParts BuildHud(const BattleInputs& in) {
    const float margin = in.layout->battle.Margin;
    engine::GameObject* eventSystem = engine::GameObject::Create("EventSystem");
    eventSystem->AddComponent<engine::EventSystem>();
    HudParts parts;
    parts.canvas = kit::AddCanvas("GameplayCanvas", 0);
    engine::Transform* ui = parts.canvas->transform();

    // The danger tint and answer flashes show as a soft vignette, strongest at
    // the screen's edges and clear in the middle, so the monsters there stay
    // visible (and tappable) at full danger.
    parts.tint = kit::AddPanel(ui, "ScreenFeedback", Box::Fill(), kInvisibleTint, "ui/vignette");

    // Header: a rounded bar with the level's name on the left and the timer, the
    // number the player watches, in its own pill on the right.
    Box headerBox = BandFromTop(16.0f, FromTop(in.layout->battle.HeaderBottom) - 12.0f);
    headerBox.size.x = -2.0f * margin;
    engine::Image* header =
        kit::AddPanel(ui, "Header", headerBox, Palette::kHudPanel, "ui/rounded:40", true);
    parts.levelName =
        kit::AddLabel(header->transform(), "LevelName", "",
                      {Type::kHeader, Palette::kHudText, engine::TextAnchor::MiddleLeft},
                      Box::Span({0.0f, 0.0f}, {0.5f, 1.0f}, {-60.0f, 0.0f}, {10.0f, 0.0f}));
    parts.levelName->setWordWrapping(false);
    parts.levelName->setAutoSize(true);
    parts.levelName->setFontSizeMin(28.0f);
    parts.levelName->setFontSizeMax(Type::kHeader);
    parts.room = AddRoomLabel(header->transform());
    engine::Image* timerPill =
        kit::AddPanel(header->transform(), "TimerPill",
                      Box::Span({0.72f, 0.0f}, {1.0f, 1.0f}, {-24.0f, -24.0f}, {-10.0f, 0.0f}),
                      Palette::kHudInset, "ui/pill");
    parts.timer = kit::AddLabel(timerPill->transform(), "LevelTimer", "0",
                                {Type::kTimer, Palette::kHudAccent});
    // The game sets a plain text on the timer: bold makes it one of the strongest
    // marks on the screen.
    parts.timer->setFontStyle(engine::Text::FontStyle::Bold);
    return parts;
}

void BuildQuestionRow(engine::Transform* ui, const BattleInputs& in) {
    const LayoutData::BattleLayout& layout = in.layout->battle;
    engine::RectTransform* panel = kit::AddRect(
        ui, "MultipleSelectionPanel",
        BandFromTop(FromTop(layout.QuestionRowTop), FromTop(layout.QuestionRowBottom)));
    auto* row = panel->gameObject()->AddComponent<engine::HorizontalLayoutGroup>();
    row->spacing = layout.QuestionSpacing;
    row->childAlignment = engine::TextAnchor::MiddleCenter;
    row->childForceExpandWidth = false;
    row->childForceExpandHeight = false;
    // The four cards keep their size, or shrink together on a window narrower
    // than the four side by side (a tall phone).
    vec2 card{layout.QuestionCardSize.x, layout.QuestionCardSize.y};
    const float room = ui->gameObject()->GetComponent<engine::RectTransform>()->rect().width -
                       2.0f * layout.Margin;
    const float four = 4.0f * card.x + 3.0f * layout.QuestionSpacing;
    if (room > 0.0f && four > room) card *= room / four;
    std::vector<engine::Ref<UISum>> entries;
    for (int i = 0; i < 4; ++i) entries.emplace_back(AddQuestionCard(panel, i, card));
    engine::GameObject* questionList = engine::GameObject::Create("QuestionList", ui);
    auto* uiShield = questionList->AddComponent<UIShield>();
    uiShield->outlineColorsData = in.colours;
    uiShield->multipleSelectionPanel = panel->gameObject();
    uiShield->multipleSumList = entries;
}

KeyboardParts BuildKeyboard(engine::Transform* ui, const BattleInputs& in) {
    // 1-9 in three rows, then clear and 0; the keys shrink together where the panel
    // is too low for them (KeyboardFit). A landscape window, whose panel is low and
    // wide, lays them out in two long rows instead (1-5, then 6-9, 0 and clear), so
    // they keep nearly their full size there. The battle is built once, for the
    // window's shape at its start; a window turned later keeps the fitted keys.
    const LayoutData::BattleLayout& layout = in.layout->battle;
    KeyboardParts parts;
    parts.panel = kit::AddPanel(ui, "KeyboardPanel", Box::Span({0, 0}, {1.0f, layout.KeyboardTop}),
                                Palette::kHudPanel, "ui/rounded:48", true);
    auto* keyboard = parts.panel->gameObject()->AddComponent<BattleKeyboard>();
    const vec2 keySize{layout.KeySize.x, layout.KeySize.y};
    const vec2 keySpacing{layout.KeySpacing.x, layout.KeySpacing.y};
    const bool wide = RebuildWhenTurned::IsLandscape();
    const float columns = wide ? 6.0f : 3.0f;
    const float rows = wide ? 2.0f : 4.0f;
    // The keys' block with a margin, centred in the panel.
    const vec2 keysExtent{(columns - 1.0f) * keySpacing.x + keySize.x + layout.Margin,
                          (rows - 1.0f) * keySpacing.y + keySize.y + layout.Margin};
    engine::RectTransform* keys =
        kit::AddRect(parts.panel->transform(), "Keys", Box::At({0.5f, 0.5f}, keysExtent));
    auto* fit = parts.panel->gameObject()->AddComponent<KeyboardFit>();
    fit->panel = parts.panel->GetComponent<engine::RectTransform>();
    fit->keys = keys;
    auto addKey = [&](std::int32_t number, int column, int rowIndex) {
        const vec2 position{(static_cast<float>(column) - (columns - 1.0f) / 2.0f) * keySpacing.x,
                            ((rows - 1.0f) / 2.0f - static_cast<float>(rowIndex)) * keySpacing.y};
        parts.animations.emplace_back(AddKey(keys, *keyboard, number, keySize, position));
    };
    if (wide) {
        for (int digit = 1; digit <= 9; ++digit) addKey(digit, (digit - 1) % 5, (digit - 1) / 5);
        addKey(0, 4, 1);
        addKey(BattleKeyboard::kClearKey, 5, 1);
    } else {
        for (int digit = 1; digit <= 9; ++digit) addKey(digit, (digit - 1) % 3, (digit - 1) / 3);
        addKey(BattleKeyboard::kClearKey, 0, 3);
        addKey(0, 1, 3);
    }
    return parts;
}

BannerParts BuildBanners(engine::Transform* ui, const BattleInputs& in) {
    // The banners and the start countdown sit in the corridor's free band between
    // the keyboard and the question row, so none covers the cards at any shape.
    const LayoutData::BattleLayout& layout = in.layout->battle;
    BannerParts parts;
    const vec2 waveAt = AlongCorridor(layout, 0.68f);
    engine::RectTransform* wave = kit::AddRect(
        ui, "WaveBanner", Box::Span({0, waveAt.x}, {1, waveAt.x}, {0.0f, 154.0f}, {0, waveAt.y}));
    parts.wave = wave->gameObject()->AddComponent<engine::CanvasGroup>();
    parts.wave->setBlocksRaycasts(false);
    kit::AddPanel(wave, "Band", Box::Fill({-4.0f * in.layout->battle.Margin, 0.0f}),
                  Color(0.06f, 0.05f, 0.08f, 0.82f), "ui/pill");
    kit::AddLabel(wave, "Text", "<b>Next wave!</b>", {Type::kBanner, Palette::kHudAccent});

    const vec2 countdownAt = AlongCorridor(layout, 0.5f);
    parts.countdown =
        kit::AddLabel(ui, "Countdown", "3", {Type::kDisplay, Palette::kHudAccent},
                      Box::At({0.5f, countdownAt.x}, {900.0f, 320.0f}, {0.0f, countdownAt.y}));
    // The game sets plain texts on the countdown and the sudden-death count: bold
    // makes these numbers the strongest marks on the screen.
    parts.countdown->setFontStyle(engine::Text::FontStyle::Bold);

    // Just under the question row, above the corridor's near end where the last
    // monster stands.
    const float rowBottom = FromTop(layout.QuestionRowBottom);
    Box suddenDeath = BandFromTop(rowBottom + 16.0f, rowBottom + 16.0f + 288.0f);
    suddenDeath.anchorMin.x = 0.05f;
    suddenDeath.anchorMax.x = 0.95f;
    parts.suddenDeath = kit::AddPanel(ui, "SuddenDeath", suddenDeath, Color(1.0f, 0.0f, 0.0f, 1.0f),
                                      "ui/rounded:48");
    kit::AddLabel(parts.suddenDeath->transform(), "Title", "<b>SUDDEN DEATH</b>",
                  {Type::kHeadline, Palette::kHudText}, Box::Span({0, 0.5f}, {1, 1}));
    parts.suddenDeathText =
        kit::AddLabel(parts.suddenDeath->transform(), "Countdown", "30",
                      {Type::kBanner, Palette::kHudText}, Box::Span({0, 0}, {1, 0.5f}));
    parts.suddenDeathText->setFontStyle(engine::Text::FontStyle::Bold);
    parts.suddenDeath->gameObject()->SetActive(false);
    return parts;
}

Tutorial* BuildTutorial(engine::GameObject* monstersParent) {
    // Above the play interface, never in the way of a tap.
    engine::GameObject* canvas = kit::AddCanvas("TutorialCanvas", 5);
    canvas->AddComponent<engine::CanvasGroup>()->setBlocksRaycasts(false);
    engine::Transform* overlay = canvas->transform();
    engine::Image* mask =
        kit::AddPanel(overlay, "MaskBackground", Box::Fill(), Color(0.0f, 0.0f, 0.0f, 0.0f));
    engine::Image* circle =
        kit::AddPanel(overlay, "CircleMask", Box::At({0.5f, 0.5f}, {360.0f, 360.0f}),
                      Color(1.0f, 1.0f, 1.0f, 0.15f), "circle");
    circle->gameObject()->SetActive(false);
    engine::Image* finger =
        kit::AddPanel(overlay, "Finger", Box::At({0.5f, 0.5f}, {140.0f, 180.0f}),
                      Color(1.0f, 1.0f, 1.0f, 0.0f), "finger");
    finger->gameObject()->SetActive(false);
    engine::Text* touchText = kit::AddLabel(overlay, "TouchText", "Tap a monster to target it",
                                            {Type::kKey, Color(1.0f, 1.0f, 1.0f, 0.0f)},
                                            Box::At({0.5f, 0.5f}, {600.0f, 180.0f}));
    // The tutorial places the hint at the monster's feet, where the finger points up
    // from below: the pivot hangs the (two-line) box above the circle round the
    // monster instead, narrow enough to stay on screen for a monster at either side.
    touchText->setWordWrapping(true);
    touchText->setFontStyle(engine::Text::FontStyle::Bold);
    touchText->transform()->GetComponent<engine::RectTransform>()->setPivot({0.5f, -1.5f});
    touchText->gameObject()->SetActive(false);
    auto* tutorial = canvas->AddComponent<Tutorial>();
    tutorial->canvas = canvas->GetComponent<engine::RectTransform>();
    tutorial->finger = finger;
    tutorial->circleMask = circle;
    tutorial->maskBackground = mask;
    tutorial->touchText = touchText;
    tutorial->monsterParent = monstersParent->transform();
    return tutorial;
}

EndPanelParts BuildEndPanels() {
    engine::GameObject* canvas = kit::AddCanvas("PanelsCanvas", 10);
    engine::Transform* panels = canvas->transform();
    EndPanelParts parts;
    // A lost run (game over, or paused away) leaves through an advert; a won room
    // goes straight on.
    auto* adverts = engine::GameObject::Create("AdsManager")->AddComponent<AdsManager>();
    parts.gameOver =
        AddEndPopup(panels, "GameOverPanel", "The mummies got you", true, adverts)->gameObject();
    parts.gameWin = AddEndPopup(panels, "GameWinPanel", "Room cleared!", true)->gameObject();
    parts.pause = AddEndPopup(panels, "PausePanel", "Paused", false, adverts)->gameObject();
    parts.roomStats = {AddRoomStats(parts.gameOver->transform()),
                       AddRoomStats(parts.gameWin->transform())};
    AddPauseReason(parts.pause->transform());
    AddRoomProgress(parts.gameOver->transform());
    AddRoomProgress(parts.gameWin->transform());
    engine::RectTransform* scores =
        kit::AddRect(panels, "Scores", Box::Span({0.08f, 0.45f}, {0.92f, 0.68f}));
    const kit::TextStyle score{Type::kScore, Palette::kHudText};
    parts.score = kit::AddLabel(scores, "Score", "", score, Box::Span({0, 0}, {0.33f, 1}));
    parts.high = kit::AddLabel(scores, "High", "", score, Box::Span({0.33f, 0}, {0.67f, 1}));
    parts.rank = kit::AddLabel(scores, "Rank", "", score, Box::Span({0.67f, 0}, {1, 1}));
    // The two notes hang under the scores in lines of their own height, which a
    // low window does not squeeze together.
    const kit::TextStyle note{Type::kKey, Palette::kHudAccent};
    parts.newHigh =
        kit::AddLabel(scores, "NewHighScore", "<b>New high score!</b>", note,
                      Box::Span({0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 76.0f}, {0.0f, -42.0f}))
            ->gameObject();
    parts.newLeader =
        kit::AddLabel(scores, "NewLeader", "<b>You lead the board!</b>", note,
                      Box::Span({0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 76.0f}, {0.0f, -122.0f}))
            ->gameObject();
    parts.stars = AddStars(scores);
    parts.stars.front()->transform()->parent()->gameObject()->SetActive(false);
    FitEndPanelsToWideWindow(parts, scores->gameObject());
    parts.newHigh->SetActive(false);
    parts.newLeader->SetActive(false);
    scores->gameObject()->SetActive(false);
    parts.gameOver->SetActive(false);
    parts.gameWin->SetActive(false);
    parts.pause->SetActive(false);
    return parts;
}

}  // namespace Korvane::Cryptsum::battle_scene

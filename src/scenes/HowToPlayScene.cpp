/*
 * Builds the how-to-play screen: a title, one row for each entry of the rule table, and a button
 * to the room menu. Each entry pairs its texts with a drawing function; Build picks a grid for the
 * window's orientation and passes the entries to AddRule, which hands the function a picture
 * rectangle to fill. The drawings place their parts by fractions of that rectangle, so they scale
 * with the row. Build stores the preference that ShowAtLaunch reads, so the launch check has to
 * come before the first Build.
 */
#include "scenes/HowToPlayScene.h"

#include <array>
#include <functional>
#include <string>

#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "framework/core/PlayerController.h"
#include "framework/core/SceneController.h"
#include "scenes/Kit.h"
#include "scenes/Scenes.h"
#include "services/RebuildWhenTurned.h"

namespace Korvane::Cryptsum {

namespace {

using engine::Color;
using glm::vec2;
using kit::Box;
using kit::Palette;
using kit::Type;

// The battle's colours, so the pictures look like what the player will meet.
constexpr Color kWrapping{0.80f, 0.72f, 0.56f, 1.0f};
constexpr Color kWrappingShade{0.55f, 0.47f, 0.34f, 1.0f};
constexpr Color kEyes{1.0f, 0.85f, 0.3f, 1.0f};
// Shared by the ring in DrawMonster and the card outline in DrawCard, so a change here recolours
// both.
constexpr Color kPicked{0.3f, 0.9f, 0.4f, 1.0f};
constexpr Color kRight{0.3f, 0.85f, 0.4f, 1.0f};
constexpr Color kDanger{0.85f, 0.12f, 0.12f, 1.0f};

// A small mummy: wrapped body and head with bandage bands, arms held out and
// glowing eyes, inside a soft ring in the colour of a picked monster; a finger
// taps it.
void DrawMonster(engine::Transform* art) {
    // The calls run from back to front: the ring comes first so that it lies behind the monster,
    // and the finger last so that it lies on top.
    kit::AddPanel(art, "Picked", Box::Span({0.2f, 0.02f}, {0.8f, 0.98f}), kPicked.WithAlpha(0.22f),
                  "ui/circle");
    kit::AddPanel(art, "ArmLeft", Box::Span({0.22f, 0.52f}, {0.42f, 0.6f}), kWrappingShade,
                  "ui/pill");
    kit::AddPanel(art, "ArmRight", Box::Span({0.58f, 0.52f}, {0.78f, 0.6f}), kWrappingShade,
                  "ui/pill");
    engine::Image* body = kit::AddPanel(art, "Body", Box::Span({0.38f, 0.1f}, {0.62f, 0.66f}),
                                        kWrapping, "ui/rounded:30");
    // The bands start at 0.18, 0.38, 0.58 and 0.78 of the body's height. The top one ends at 0.83
    // of the body, which is about 0.56 of the picture and so stays below the head, which begins at
    // 0.62.
    for (int i = 0; i < 4; ++i) {
        const float y = 0.18f + 0.2f * static_cast<float>(i);
        kit::AddPanel(body->transform(), "Band" + std::to_string(i),
                      Box::Span({0.0f, y}, {1.0f, y + 0.05f}), kWrappingShade);
    }
    engine::Image* head = kit::AddPanel(art, "Head", Box::Span({0.39f, 0.62f}, {0.61f, 0.88f}),
                                        kWrapping, "ui/circle");
    kit::AddPanel(head->transform(), "Band", Box::Span({0.05f, 0.62f}, {0.95f, 0.7f}),
                  kWrappingShade);
    kit::AddPanel(head->transform(), "EyeLeft", Box::Span({0.22f, 0.36f}, {0.42f, 0.54f}), kEyes,
                  "ui/circle");
    kit::AddPanel(head->transform(), "EyeRight", Box::Span({0.58f, 0.36f}, {0.78f, 0.54f}), kEyes,
                  "ui/circle");
    // The finger's box begins at -0.02, so it hangs slightly below the picture's rectangle.
    kit::AddPanel(art, "Finger", Box::Span({0.62f, -0.02f}, {0.84f, 0.34f}), Palette::kHudText,
                  "ui/finger");
}

// A question card as the battle shows it: the outline colour round a dark face,
// the question over the typed answer (or "?").
engine::Image* DrawCard(engine::Transform* art, const Box& box, const std::string& question,
                        const std::string& answer, Color answerColor = Palette::kHudAccent) {
    // The outline is this panel's own colour showing round the face. The face is 12 units smaller
    // on each axis, which leaves a rim of 6 units on every side.
    engine::Image* card = kit::AddPanel(art, "Card", box, kPicked, "ui/rounded:24");
    kit::AddPanel(card->transform(), "Face", Box::Fill({-12.0f, -12.0f}), Palette::kHudInset,
                  "ui/rounded:20");
    kit::AddFittedLabel(card->transform(), "Question", question, {Type::kDetail, Palette::kHudText},
                        Box::Span({0.0f, 0.5f}, {1.0f, 0.95f}, {-30.0f, 0.0f}), 20.0f);
    kit::AddLabel(card->transform(), "Answer", "<b>" + answer + "</b>",
                  {Type::kAction, answerColor}, Box::Span({0.0f, 0.05f}, {1.0f, 0.52f}));
    return card;
}

// A key of the battle's keyboard.
void DrawKey(engine::Transform* art, const std::string& name, const Box& box,
             const std::string& label, Color face = Palette::kHudKey, float size = Type::kKey) {
    // Only a picture of a key: the panels keep AddPanel's default of not taking taps, and no
    // button is attached.
    engine::Image* key = kit::AddPanel(art, name, box, face, "ui/rounded:22");
    kit::AddPanel(key->transform(), "Shade", Box::Span({0.0f, 0.0f}, {1.0f, 0.12f}),
                  Color(0.0f, 0.0f, 0.0f, 0.25f), "ui/pill");
    kit::AddLabel(key->transform(), "Label", "<b>" + label + "</b>", {size, Palette::kHudText});
}

void DrawTyping(engine::Transform* art) {
    DrawCard(art, Box::Span({0.0f, 0.2f}, {0.58f, 0.86f}), "3 + 4 =", "?");
    DrawKey(art, "Key", Box::Span({0.66f, 0.26f}, {1.0f, 0.7f}), "7");
}

// Same question as in DrawTyping, now with the answer filled in; the two strings are fixed text,
// so the sum has to be kept right by hand.
void DrawChecked(engine::Transform* art) {
    engine::Image* card = DrawCard(art, Box::Span({0.1f, 0.12f}, {0.8f, 0.86f}), "3 + 4 =", "7");
    // The badge is centred 4 units above and to the right of the card's top right corner, so most
    // of it lies outside the card. The card stops at 0.8 of the picture's width to leave room for
    // it.
    engine::Image* badge =
        kit::AddPanel(card->transform(), "Right",
                      Box::At({1.0f, 1.0f}, {72.0f, 72.0f}, {4.0f, 4.0f}), kRight, "ui/circle");
    kit::AddPanel(badge->transform(), "Tick", Box::Fill({-26.0f, -26.0f}), Palette::kHudDarkText,
                  "ui/check");
}

// Laid out with the same boxes as DrawTyping, so the two rows differ only in the key; change both
// together to keep them matching.
void DrawClear(engine::Transform* art) {
    DrawCard(art, Box::Span({0.0f, 0.2f}, {0.58f, 0.86f}), "3 + 4 =", "?");
    DrawKey(art, "ClearKey", Box::Span({0.66f, 0.26f}, {1.0f, 0.7f}), "C", Palette::kHudClearKey);
}

void DrawSuddenDeath(engine::Transform* art) {
    engine::Image* banner = kit::AddPanel(art, "Banner", Box::Span({0.0f, 0.22f}, {1.0f, 0.84f}),
                                          kDanger, "ui/rounded:30");
    kit::AddFittedLabel(banner->transform(), "Title", "<b>SUDDEN DEATH</b>",
                        {Type::kFooter, Palette::kHudText},
                        Box::Span({0.0f, 0.55f}, {1.0f, 0.95f}, {-24.0f, 0.0f}), 16.0f);
    // A fixed number, not a running count. It repeats the 30 seconds named in the rule's text in
    // Rules(), so the two must change together.
    kit::AddLabel(banner->transform(), "Count", "<b>30</b>", {Type::kScore, Palette::kHudText},
                  Box::Span({0.0f, 0.02f}, {1.0f, 0.56f}));
}

// Two keys above and one wide key below. The labels are drawn at kDetail in place of DrawKey's
// default size, since "Space" and "Tab" are words rather than single characters.
void DrawKeyboard(engine::Transform* art) {
    DrawKey(art, "Tab", Box::Span({0.0f, 0.54f}, {0.46f, 0.9f}), "Tab", Palette::kHudKey,
            Type::kDetail);
    DrawKey(art, "Digit", Box::Span({0.54f, 0.54f}, {0.9f, 0.9f}), "7", Palette::kHudKey,
            Type::kDetail);
    DrawKey(art, "Space", Box::Span({0.0f, 0.1f}, {0.9f, 0.46f}), "Space", Palette::kHudKey,
            Type::kDetail);
}

// The texts are bare pointers, which works because Rules() fills them with string literals that
// live as long as the program; text built at run time would need an owner that lasts as long.
struct Rule {
    const char* name;
    const char* heading;
    const char* text;
    std::function<void(engine::Transform*)> draw;
};

// The table is made on the first call and kept until exit, so the returned reference stays valid.
// Its order is the order on screen, and Build's grid has exactly six places.
const std::array<Rule, 6>& Rules() {
    static const std::array<Rule, 6> rules{{
        {"Tap", "Tap monsters",
         "Tap a monster to target it, or up to four to take them on together.", DrawMonster},
        {"Type", "Type the answers",
         "Each target's question shows at the top: type its answer on the keys.", DrawTyping},
        {"Check", "Answers check themselves",
         "No Enter needed: right breaks a shield, wrong only costs time.", DrawChecked},
        {"Clear", "C clears", "Slipped? C, Backspace or Delete wipes what you typed.", DrawClear},
        {"SuddenDeath", "Sudden death",
         "A monster about to reach you stops time: finish an answer within 30 seconds.",
         DrawSuddenDeath},
        {"Keyboard", "With a keyboard",
         "Tab moves a cursor over the monsters, nearest first; Space picks.", DrawKeyboard},
    }};
    return rules;
}

// One rule: its picture on the left, its heading and text beside it.
void AddRule(engine::Transform* parent, const Rule& rule, const Box& box) {
    engine::Image* row = kit::AddPanel(parent, "Rule" + std::string(rule.name), box,
                                       Palette::kPanel, "ui/rounded:32");
    engine::RectTransform* art =
        kit::AddRect(row->transform(), "Picture", Box::Span({0.03f, 0.1f}, {0.27f, 0.9f}));
    // The drawing function sees only this rectangle, so its 0 to 1 range covers the picture area
    // and not the whole row.
    rule.draw(art);
    kit::AddFittedLabel(row->transform(), "Heading", "<b>" + std::string(rule.heading) + "</b>",
                        {Type::kName, Palette::kTitle, engine::TextAnchor::MiddleLeft},
                        Box::Span({0.31f, 0.62f}, {0.97f, 0.92f}), 34.0f);
    // Unlike the heading, the text may wrap over several lines. It then shrinks from the player's
    // text size towards 26 until it fits the box.
    engine::Text* text =
        kit::AddLabel(row->transform(), "Text", rule.text,
                      {Type::kDetail, Palette::kText, engine::TextAnchor::UpperLeft},
                      Box::Span({0.31f, 0.06f}, {0.97f, 0.6f}));
    text->setWordWrapping(true);
    text->setAutoSize(true);
    text->setFontSizeMin(26.0f);
    text->setFontSizeMax(kit::TextScale::Apply(Type::kDetail));
}

}  // namespace

// Both conditions must hold. The key's presence is what counts, not its value, and a player with
// at least one counted game is never shown the card.
bool HowToPlayScene::ShowAtLaunch() {
    using Selvo::PlayerController;
    return !PlayerController::HasKey(kSeenKey) && PlayerController::GetInt("GamesPlayed") <= 0;
}

void HowToPlayScene::Build(engine::Scene&) {
    // Stored as soon as the screen is built, so leaving with Escape counts as seen just as the
    // button does.
    Selvo::PlayerController::Set(kSeenKey, std::int32_t{1});
    const kit::ScreenParts screen = kit::AddScreen(Scenes::kRoomMenu);
    // The orientation is read once, and every position below depends on it. The component gets
    // this scene's name so that the layout can be built anew.
    const bool landscape = RebuildWhenTurned::IsLandscape();
    screen.canvas->AddComponent<RebuildWhenTurned>()->scene = kName;
    engine::Text* title = kit::AddLabel(screen.ui, "Title", "<b>How to play</b>",
                                        {Type::kPopupTitle, Palette::kTitle},
                                        landscape ? Box::Span({0.0f, 0.87f}, {1.0f, 0.97f})
                                                  : Box::Span({0.0f, 0.9f}, {1.0f, 0.97f}));
    title->setWordWrapping(false);

    // Portrait: the six rules in one column; landscape: three in each of two.
    const auto& rules = Rules();
    // Columns times rows must cover the table. With a seventh rule, portrait would put it in
    // column 1, row 0, where it would lie exactly over the first.
    const int perColumn = landscape ? 3 : 6;
    const float top = landscape ? 0.85f : 0.885f;
    const float bottom = landscape ? 0.16f : 0.12f;
    const float gap = 0.01f;
    // Height of one slot including its gap: (0.85 - 0.16) / 3 = 0.23 in landscape, (0.885 - 0.12)
    // / 6 = 0.1275 in portrait.
    const float height = (top - bottom) / static_cast<float>(perColumn);
    for (size_t i = 0; i < rules.size(); ++i) {
        // Rules fill a column from the top before the next begins. In landscape, i = 4 gives
        // column 1, row 1: x from 0.51 to 0.97, top at 0.85 - 0.23 = 0.62 and bottom at 0.62 -
        // 0.23 + 0.01 = 0.40.
        const int column = static_cast<int>(i) / perColumn;
        const int row = static_cast<int>(i) % perColumn;
        const float x0 = landscape ? (column == 0 ? 0.03f : 0.51f) : 0.04f;
        const float x1 = landscape ? (column == 0 ? 0.49f : 0.97f) : 0.96f;
        const float y1 = top - height * static_cast<float>(row);
        // Anchors grow upwards, so rows are counted down from the top; the gap is cut from the
        // bottom of each slot.
        AddRule(screen.ui, rules[i], Box::Span({x0, y1 - height + gap}, {x1, y1}));
    }

    // Centred in the strip left under the rows, at 0.08 of the height in landscape and 0.06 in
    // portrait. The handler captures nothing, so it holds no pointer into the screen.
    kit::AddButton(screen.ui, "PlayButton", "<b>Let's play</b>",
                   Box::At({0.5f, bottom / 2.0f}, {560.0f, 130.0f}), kit::Styles::kMainAction)
        ->onClick()
        .Add(screen.canvas, [] { Selvo::SceneController::GoToScene(Scenes::kRoomMenu); });
}

}  // namespace Korvane::Cryptsum

/*
 * Draws a full-screen card over the active scene and runs its countdown, click and close. Show
 * makes the canvas, fills in the component's state and calls Build, which lays everything out
 * under one backdrop object. Update counts down, builds again when the window changes shape and
 * then refreshes the close button. The remaining time and the callbacks are kept in the component
 * and not in the widgets, so a rebuild loses neither. Closing marks the overlay as closed and
 * calls onClose; the canvas is not destroyed here.
 */
#include "services/ads/house/HouseAdOverlay.h"

#include <cmath>
#include <string>

#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/EventSystem.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "scenes/Kit.h"
#include "services/ads/house/HouseAdvertising.h"

namespace {

namespace kit = Korvane::Cryptsum::kit;
using engine::Color;
using engine::TextAnchor;
using kit::Box;
using kit::Palette;
using kit::Type;

constexpr Color kBackdrop{0.02f, 0.02f, 0.035f, 0.97f};
constexpr Color kEmblemRing{0.95f, 0.75f, 0.30f, 0.55f};

bool IsLandscape() {
    return engine::Screen::width() > engine::Screen::height();
}

}  // namespace

HouseAdOverlay* HouseAdOverlay::Show(const HouseAdCard& card,
                                     std::shared_ptr<const HouseAdDeck> deck,
                                     std::function<void()> onClick, std::function<void()> onClose) {
    // When this returns nullptr no overlay was made, so neither callback will run and the caller
    // has to carry on by itself.
    if (!engine::SceneManager::GetActiveScene().isLoaded()) return nullptr;
    engine::GameObject* canvas = kit::AddCanvas("HouseAdCanvas", kSortingOrder);
    // Taps reach the card through the scene's event system; a scene without one
    // gets one with the card.
    if (!engine::FindObjectOfType<engine::EventSystem>())
        canvas->AddComponent<engine::EventSystem>();
    auto* overlay = canvas->AddComponent<HouseAdOverlay>();
    // The state must be complete before Build, which puts the card's texts into the labels and
    // shows the first count from secondsLeft_.
    overlay->card_ = card;
    overlay->deck_ = std::move(deck);
    overlay->onClick_ = std::move(onClick);
    overlay->onClose_ = std::move(onClose);
    overlay->secondsLeft_ = HouseAdvertising::kCloseSeconds;
    overlay->Build();
    return overlay;
}

void HouseAdOverlay::Build() {
    // A rebuild hides the old layout before destroying it, so the two are not shown or tapped
    // together even if the destruction takes effect later.
    if (engine::GameObject* old = content_.get()) {
        old->SetActive(false);
        engine::Destroy(old);
    }
    // Remembered for Update, which compares it with the window's present shape.
    landscape_ = IsLandscape();
    engine::Transform* ui = gameObject()->transform();

    // The backdrop takes every tap that misses the card, so nothing below reacts.
    engine::Image* backdrop = kit::AddPanel(ui, "Backdrop", Box::Fill(), kBackdrop, "", true);
    // The rest of the layout hangs from the backdrop, so destroying this one object clears it all
    // on the next rebuild.
    content_ = backdrop->gameObject();
    engine::Transform* screen = backdrop->transform();
    kit::AddLabel(screen, "From", "<b>CRYPTSUM</b>  \u00b7  from the game",
                  {Type::kFooter, Palette::kMuted, TextAnchor::MiddleLeft},
                  Box::At({0.0f, 1.0f}, {700.0f, 100.0f}, {400.0f, -80.0f}));

    // The card: the whole of it opens the link.
    const Box cardBox = landscape_ ? Box::Span({0.08f, 0.08f}, {0.92f, 0.82f})
                                   : Box::Span({0.06f, 0.07f}, {0.94f, 0.86f});
    engine::Button* cardButton =
        kit::AddButton(screen, "Card", "", cardBox,
                       {Palette::kHudCard, {Type::kBody, Palette::kHudText}, "ui/rounded:56"});
    this->cardButton = cardButton;
    // A rebuild makes new buttons, so the handlers of both the card and the close button are
    // attached in Build and not once in Show.
    cardButton->onClick().Add(this, [this] { Click(); });
    engine::Transform* face = cardButton->transform();

    // The emblem above the text (portrait) or beside it (landscape).
    const Box emblemArea = landscape_ ? Box::Span({0.0f, 0.0f}, {0.36f, 1.0f})
                                      : Box::Span({0.0f, 0.62f}, {1.0f, 1.0f});
    engine::RectTransform* emblem = kit::AddRect(face, "Emblem", emblemArea);
    // Disc, ring and glyph share this size and the same centre, which keeps them exactly on top of
    // one another.
    const float disc = landscape_ ? 440.0f : 360.0f;
    kit::AddPanel(emblem, "Disc", Box::At({0.5f, 0.5f}, {disc, disc}), Palette::kHudInset,
                  "ui/circle");
    kit::AddPanel(emblem, "Ring", Box::At({0.5f, 0.5f}, {disc, disc}), kEmblemRing, "ui/ring:10");
    engine::Text* glyph =
        kit::AddLabel(emblem, "Glyph", card_.emblem, {Type::kDisplay, Palette::kHudAccent},
                      Box::At({0.5f, 0.5f}, {disc, disc}));
    glyph->setFontStyle(engine::Text::FontStyle::Bold);
    // An emblem wider than its box stays on one line instead of breaking into two.
    glyph->setWordWrapping(false);

    // The words: what it is about, the title, the text, the call to action.
    const Box columnBox = landscape_ ? Box::Span({0.37f, 0.04f}, {0.95f, 0.96f})
                                     : Box::Span({0.07f, 0.02f}, {0.93f, 0.63f});
    // The words begin where the emblem's area ends: in landscape the emblem takes the width up to
    // 0.36 and the column starts at 0.37. Changing one split means changing the other.
    engine::RectTransform* column = kit::AddRect(face, "Words", columnBox);
    const TextAnchor align = landscape_ ? TextAnchor::MiddleLeft : TextAnchor::MiddleCenter;
    const float edge = landscape_ ? 0.0f : 0.5f;  // where the badge and the action sit
    const glm::vec2 badgeSize{300.0f, 76.0f};
    // Boxes are placed by their centre, so in landscape the badge moves right by half its width,
    // 150 of 300, to start at the column's left edge. In portrait it is centred and needs no
    // shift.
    const float badgeX = landscape_ ? badgeSize.x / 2.0f : 0.0f;
    engine::Image* badge =
        kit::AddPanel(column, "Kind", Box::At({edge, 0.92f}, badgeSize, {badgeX, 0.0f}),
                      Palette::kHudAccent, "ui/pill");
    kit::AddFittedLabel(badge->transform(), "Label", "<b>" + card_.kind + "</b>",
                        {Type::kDetail, Palette::kHudDarkText}, Box::Fill({-40.0f, 0.0f}));
    engine::Text* title = kit::AddLabel(column, "Title", "<b>" + card_.title + "</b>",
                                        {Type::kHeadline, Palette::kTitle, align},
                                        Box::Span({0.0f, 0.66f}, {1.0f, 0.86f}));
    // A long title shrinks towards the smaller size instead of spilling out of its box.
    title->setAutoSize(true);
    title->setFontSizeMin(Type::kAction);
    title->setFontSizeMax(Type::kHeadline);
    // The text keeps to its box with the player's large text too.
    engine::Text* text =
        kit::AddLabel(column, "Text", card_.text, {Type::kBody, Palette::kHudText, align},
                      Box::Span({0.0f, 0.3f}, {1.0f, 0.64f}));
    text->setAutoSize(true);
    text->setFontSizeMin(Type::kFooter);
    // Only the upper limit follows the player's text scale. The lower one stays fixed, so enlarged
    // text can still shrink until it fits.
    text->setFontSizeMax(kit::TextScale::Apply(Type::kBody));
    const glm::vec2 actionSize{landscape_ ? 520.0f : 600.0f, 120.0f};
    // The same shift as the badge's: half of 520, so 260, in landscape.
    const float actionX = landscape_ ? actionSize.x / 2.0f : 0.0f;
    engine::Image* action =
        kit::AddPanel(column, "Action", Box::At({edge, 0.16f}, actionSize, {actionX, 0.0f}),
                      Palette::kHudAccent, "ui/pill");
    kit::AddFittedLabel(action->transform(), "Label", "<b>" + card_.action + "  \u203a</b>",
                        {Type::kButton, Palette::kHudDarkText}, Box::Fill({-60.0f, 0.0f}));
    kit::AddLabel(column, "Note", "Opens in your browser", {Type::kFooter, Palette::kMuted, align},
                  Box::Span({0.0f, 0.0f}, {1.0f, 0.06f}));

    // The close button, in the screen's corner clear of the card.
    engine::Button* close = kit::AddButton(
        screen, "Close", "", Box::At({1.0f, 1.0f}, {240.0f, 100.0f}, {-150.0f, -80.0f}),
        {Palette::kHudKey, {Type::kButton, Palette::kHudText}, "ui/pill"});
    // The button's centre lies 150 in from the right and 80 down; with half sizes of 120 and 50,
    // that leaves a margin of 30 on both sides.
    closeButton = close;
    // Relies on AddButton naming its text child "Label", even for the empty text passed above;
    // ShowCountdown fills it in.
    closeLabel = close->transform()->Find("Label")->GetComponent<engine::Text>();
    close->onClick().Add(this, [this] { TryClose(); });
    // No count equals -1, so the fresh label and button are set up even when the second has not
    // changed since the last build.
    shownSeconds_ = -1;
    ShowCountdown();
}

void HouseAdOverlay::ShowCountdown() {
    // Rounded up, so 4.2 seconds left shows 5 and 0.3 still shows 1; the number does not reach
    // zero before the time does.
    const int seconds = closable() ? 0 : static_cast<int>(std::ceil(secondsLeft_));
    // Update calls this each frame, but the label and the button are touched only when the whole
    // second changes.
    if (seconds == shownSeconds_) return;
    shownSeconds_ = seconds;
    if (engine::Text* label = closeLabel.get())
        label->setText(seconds > 0 ? "<b>" + std::to_string(seconds) + "</b>" : "<b>Close</b>");
    if (engine::Button* button = closeButton.get()) button->setInteractable(seconds == 0);
}

void HouseAdOverlay::Update() {
    if (closed_) return;
    // Real seconds: the card counts the same in slow motion or with time stopped,
    // and not while the game is in the background.
    if (!closable() && !(deck_ && deck_->paused)) {
        secondsLeft_ -= engine::Time::unscaledDeltaTime();
        // A long frame can overshoot: 0.1 left minus 0.25 would be -0.15, so the remainder is held
        // at zero.
        if (secondsLeft_ < 0.0f) secondsLeft_ = 0.0f;
    }
    // Build shows the count itself, so after a rebuild the call below finds it unchanged and
    // returns early.
    if (IsLandscape() != landscape_) Build();
    ShowCountdown();
    // Escape takes the same path as the close button, so it too is refused until the countdown has
    // run out.
    if (engine::Input::GetKeyDown(engine::KeyCode::Escape)) TryClose();
}

bool HouseAdOverlay::TryClose() {
    if (closed_ || !closable()) return false;
    // Set before the callback, so a second attempt, even one made from inside onClose_, is refused
    // and the callback runs at most once.
    closed_ = true;
    if (onClose_) onClose_();
    return true;
}

void HouseAdOverlay::Click() {
    // A click leaves the card open and the countdown running, so onClick_ can run several times
    // before the close and not after it.
    if (!closed_ && onClick_) onClick_();
}

#pragma once

#include <string>

#include "engine/Color.h"
#include "engine/TextAnchor.h"

namespace Korvane::Cryptsum::kit {

// The game's palette: a dark crypt with warm torchlight accents. The menu colours
// come first; the battle's interface (the "Hud" colours) sits over the lit
// corridor, so its panels are translucent and its accent a touch lighter.
struct Palette {
    static constexpr engine::Color kBackground{0.055f, 0.050f, 0.075f, 1.0f};
    static constexpr engine::Color kBand{0.30f, 0.17f, 0.07f, 0.35f};
    static constexpr engine::Color kTitle{0.98f, 0.80f, 0.42f, 1.0f};
    static constexpr engine::Color kText{0.88f, 0.86f, 0.92f, 1.0f};
    static constexpr engine::Color kMuted{0.55f, 0.53f, 0.62f, 1.0f};
    static constexpr engine::Color kPanel{0.11f, 0.10f, 0.15f, 1.0f};
    static constexpr engine::Color kPanelRaised{0.16f, 0.14f, 0.21f, 1.0f};
    static constexpr engine::Color kAccent{0.95f, 0.72f, 0.30f, 1.0f};
    static constexpr engine::Color kOnAccent{0.12f, 0.08f, 0.04f, 1.0f};
    static constexpr engine::Color kLocked{0.09f, 0.085f, 0.11f, 1.0f};
    static constexpr engine::Color kTrack{0.20f, 0.18f, 0.26f, 1.0f};
    static constexpr engine::Color kClear{0.0f, 0.0f, 0.0f, 0.0f};
    // The main menu's background over the world behind it: dark enough to read
    // the menu, clear enough to see the mummies march.
    static constexpr engine::Color kMenuVeil{0.055f, 0.050f, 0.075f, 0.62f};

    static constexpr engine::Color kHudPanel{0.06f, 0.05f, 0.08f, 0.92f};
    static constexpr engine::Color kHudCard{0.12f, 0.11f, 0.15f, 0.97f};
    static constexpr engine::Color kHudInset{0.03f, 0.03f, 0.05f, 0.9f};
    static constexpr engine::Color kHudKey{0.2f, 0.18f, 0.25f, 1.0f};
    static constexpr engine::Color kHudClearKey{0.45f, 0.13f, 0.13f, 1.0f};
    static constexpr engine::Color kHudText{0.95f, 0.92f, 0.85f, 1.0f};
    static constexpr engine::Color kHudDarkText{0.1f, 0.07f, 0.04f, 1.0f};
    static constexpr engine::Color kHudAccent{0.95f, 0.75f, 0.30f, 1.0f};
};

// Type sizes in canvas units (the canvas is 1080 x 1920 at scale 1).
struct Type {
    static constexpr float kDisplay = 260.0f;  // the battle's start countdown
    static constexpr float kTitle = 132.0f;    // the game's name on the menu
    static constexpr float kPopupTitle = 110.0f;
    static constexpr float kBanner = 96.0f;
    static constexpr float kHeadline = 80.0f;
    static constexpr float kScore = 72.0f;
    static constexpr float kKey = 64.0f;  // keyboard keys, popup buttons, badges
    static constexpr float kAction = 56.0f;
    static constexpr float kName = 54.0f;
    static constexpr float kTimer = 60.0f;  // the battle's timer
    static constexpr float kLarge = 52.0f;
    static constexpr float kHeader = 50.0f;
    static constexpr float kTab = 48.0f;
    static constexpr float kButton = 46.0f;
    static constexpr float kBody = 42.0f;
    static constexpr float kDetail = 40.0f;
    static constexpr float kFooter = 36.0f;
};

// The player's text size, applied to the type sizes the kit sets as a screen
// builds (a change shows on the next screen opened). Large text raises the
// reading sizes by `factor`, up to the largest of them (kAction); titles and
// display type are big enough already and stay, so no layout outgrows its box.
// Kept for the process; the settings screen and the game's start set it from the
// stored choice.
struct TextScale {
    static constexpr float kNormal = 1.0f;
    static constexpr float kLarge = 1.2f;
    static inline float factor = kNormal;

    static float Apply(float size) {
        if (size >= Type::kAction) return size;
        const float scaled = size * factor;
        return scaled < Type::kAction ? scaled : Type::kAction;
    }
};

// How a label looks: size, colour and where the text sits in its rectangle.
struct TextStyle {
    float size = Type::kBody;
    engine::Color color = Palette::kText;
    engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter;
};

// How a button looks: its face colour and sprite, and its label's style.
struct ButtonStyle {
    engine::Color color = Palette::kPanel;
    TextStyle label;
    std::string sprite = "ui/rounded:32";
};

// How a slider, toggle, drop-down or text field looks.
struct ControlStyle {
    engine::Color face = Palette::kPanel;     // the control's background
    engine::Color track = Palette::kTrack;    // a slider's bar, a toggle's box
    engine::Color accent = Palette::kAccent;  // fill, check mark
    engine::Color handle = Palette::kTitle;   // a slider's handle
    TextStyle text{Type::kDetail, Palette::kText, engine::TextAnchor::MiddleLeft};
    engine::Color placeholder = Palette::kMuted;
    std::string sprite = "ui/rounded:32";
};

// The standard styles of the screens.
struct Styles {
    static constexpr TextStyle kMuted{Type::kBody, Palette::kMuted};
    static constexpr TextStyle kEmpty{Type::kTab, Palette::kMuted};
    static constexpr TextStyle kFooter{Type::kFooter, Palette::kMuted};
    static inline const ButtonStyle kMenuButton{Palette::kPanel, {Type::kButton, Palette::kText}};
    static inline const ButtonStyle kMainAction{Palette::kAccent,
                                                {Type::kAction, Palette::kOnAccent}};
};

}  // namespace Korvane::Cryptsum::kit

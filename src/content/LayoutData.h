#pragma once

namespace Korvane::Cryptsum {

// The screen and corridor measures a designer tunes: where the battle's header,
// question row and keyboard sit, the keys' size and gaps, the torches' spacing and
// the menu's list rows. Interface measures are canvas units (the canvas is
// 1080 x 1920 at scale 1) or fractions of the screen; corridor measures are world
// units along the corridor (z). The defaults are the shipped values, so a data set
// built in code lays out like the shipped one.
struct LayoutData {
    struct Size {
        float x = 0.0f;
        float y = 0.0f;
    };

    struct BattleLayout {
        // Distance every block keeps from the screen's sides.
        float Margin = 36.0f;
        // Bottom edge of the header bar, as a fraction of the portrait canvas's
        // height (1920) counted from its bottom; on every window the bar hangs
        // (1 - HeaderBottom) x 1920 canvas units from the top, at its own size.
        float HeaderBottom = 0.93f;
        // The question row's band, measured like HeaderBottom.
        float QuestionRowBottom = 0.8f;
        float QuestionRowTop = 0.92f;
        float QuestionSpacing = 16.0f;
        Size QuestionCardSize{240.0f, 200.0f};
        // Top edge of the keyboard panel, a fraction of the screen's height.
        float KeyboardTop = 0.3f;
        Size KeySize{320.0f, 120.0f};
        // Centre-to-centre distance of neighbouring keys.
        Size KeySpacing{345.0f, 135.0f};
    };

    struct CorridorLayout {
        // Front face of the wall behind the door.
        float EndWallZ = 12.1f;
        // The first pair of torches, and the distance between pairs.
        float FirstTorchZ = -1.5f;
        float TorchSpacing = 3.5f;
        // The scenery's fog is never thicker than this.
        float MaxFogDensity = 0.08f;
    };

    struct MenuLayout {
        // Distance between level cards, and the first card's centre below the list's top.
        float CardStep = 250.0f;
        float FirstCard = 120.0f;
        Size CardSize{900.0f, 200.0f};
        // Height of a training slider row.
        float SliderRow = 115.5f;
    };

    BattleLayout battle;
    CorridorLayout corridor;
    MenuLayout menu;
};

}  // namespace Korvane::Cryptsum

#pragma once

#include "engine/Behaviour.h"

// The player's on/off choices beside the volumes, each kept in the preference
// store as "ON" or "OFF" under its key; a key never stored reads as off. What a
// choice changes is applied by whoever owns it (the scenes set the palette, the
// text scale and the motion flag); the fullscreen choice is the engine's
// request for the whole display, so it is applied here.
class PlayerOptions {
  public:
    static constexpr const char* kFullscreen = "Fullscreen";
    static constexpr const char* kReducedMotion = "ReducedMotion";
    static constexpr const char* kColorBlindOutlines = "ColorBlindOutlines";
    static constexpr const char* kLargeText = "LargeText";

    static bool IsOn(const char* key);
    static void Store(const char* key, bool on);

    // Stores the choice and asks the platform for the whole display (or a window).
    static void SetFullscreen(bool on);
};

// F11 anywhere switches between the window and the whole display, and keeps the
// choice for the next launch. Lives with the long-lived controllers.
class FullscreenKey : public engine::Behaviour {
  protected:
    void Update() override;
};

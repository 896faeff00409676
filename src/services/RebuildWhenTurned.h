#pragma once

#include <string>

#include "engine/Behaviour.h"

// Loads its screen's scene again when the window turns between portrait and
// landscape (a resized window, full screen on a wide display), so that a screen
// whose layout depends on the window's shape follows it. Lives with the screen.
class RebuildWhenTurned : public engine::Behaviour {
  public:
    // The scene to load again: the screen's own.
    std::string scene;
    // The shape the screen was built for.
    bool landscape = IsLandscape();

    // True when the window is wider than it is tall.
    static bool IsLandscape();

  protected:
    void Update() override;
};

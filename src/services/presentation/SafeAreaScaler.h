#pragma once

#include <optional>

#include <glm/vec2.hpp>

#include "engine/Behaviour.h"
#include "engine/Rect.h"

// Fits its rectangle's anchors to the screen's safe area (the part a notch or
// rounded corners leave free) once, when it wakes. On a desktop the safe area is
// the whole window; safeArea overrides it (in pixels, origin bottom-left).
//  - Stretch: the anchors cover the safe area.
//  - Centered: the lower anchor is the safe area's corner; the upper one is the
//    safe area's size, as a fraction of the screen.
//  - Header: as Centered along x only; the y anchors stay.
class SafeAreaScaler : public engine::Behaviour {
  public:
    enum class AnchorMode { Stretch = 0, Centered = 1, Header = 2 };

    struct Anchors {
        glm::vec2 min{0.0f};
        glm::vec2 max{1.0f};
        friend bool operator==(const Anchors&, const Anchors&) = default;
    };

    AnchorMode anchorMode = AnchorMode::Stretch;
    std::optional<engine::Rect> safeArea;

    // The anchors a mode gives for a safe area on a screen of the given size
    // (pixels); `current` supplies what the mode leaves alone. A screen without
    // size leaves the anchors as they are.
    static Anchors Fit(AnchorMode mode, const engine::Rect& safeArea, glm::vec2 screenSize,
                       const Anchors& current);
    // The safe area of this device: the whole screen.
    static engine::Rect DeviceSafeArea();

  protected:
    void Awake() override;
};

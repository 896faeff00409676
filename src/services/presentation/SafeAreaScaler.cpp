/*
 * Turns a pixel rectangle into anchor fractions by dividing it by the screen size. Awake passes
 * the current anchors through Fit, which works on its arguments alone, and writes the result back.
 */
#include "services/presentation/SafeAreaScaler.h"

#include "engine/RectTransform.h"
#include "engine/Screen.h"

SafeAreaScaler::Anchors SafeAreaScaler::Fit(AnchorMode mode, const engine::Rect& area,
                                            glm::vec2 screen, const Anchors& current) {
    // Guards the divisions below, for example against a window that reports a width of 0.
    if (screen.x <= 0.0f || screen.y <= 0.0f) return current;
    Anchors a = current;
    switch (mode) {
        case AnchorMode::Stretch:
            a.min = {area.xMin() / screen.x, area.yMin() / screen.y};
            a.max = {area.xMax() / screen.x, area.yMax() / screen.y};
            break;
        case AnchorMode::Centered:
            a.min = {area.xMin() / screen.x, area.yMin() / screen.y};
            // The size is used here, not the far edge: an area from 100 to 900 on a screen 1000
            // wide gives 0.1 and 0.8, where Stretch gives 0.1 and 0.9.
            a.max = {area.width / screen.x, area.height / screen.y};
            break;
        case AnchorMode::Header:
            a.min.x = area.xMin() / screen.x;
            a.max.x = area.width / screen.x;
            break;
    }
    return a;
}

engine::Rect SafeAreaScaler::DeviceSafeArea() {
    return {0.0f, 0.0f, static_cast<float>(engine::Screen::width()),
            static_cast<float>(engine::Screen::height())};
}

void SafeAreaScaler::Awake() {
    auto* rect = dynamic_cast<engine::RectTransform*>(transform());
    if (!rect) return;
    const glm::vec2 screen{static_cast<float>(engine::Screen::width()),
                           static_cast<float>(engine::Screen::height())};
    const Anchors fitted = Fit(anchorMode, safeArea.value_or(DeviceSafeArea()), screen,
                               {rect->anchorMin(), rect->anchorMax()});
    rect->setAnchors(fitted.min, fitted.max);
}

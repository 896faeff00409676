/*
 * Reads the size from the current engine on each call, rounded to the nearest whole pixel: 1279.6
 * gives 1280.
 */
#include "engine/Screen.h"

#include <cmath>

#include "engine/Engine.h"

namespace engine {

int Screen::width() {
    return static_cast<int>(std::lround(Engine::Get().screenSize().x));
}
int Screen::height() {
    return static_cast<int>(std::lround(Engine::Get().screenSize().y));
}

bool Screen::fullScreen() {
    return fullScreen_;
}
void Screen::setFullScreen(bool on) {
    fullScreen_ = on;
}

}  // namespace engine

#pragma once

#include <SDL.h>

#include "engine/KeyCode.h"

namespace platform::sdl {

// The engine key a physical key stands for, or KeyCode::None when the game does
// not read it. Number-row digits and keypad digits map to their own codes; the
// game treats both as the same digit.
engine::KeyCode MapKey(SDL_Keycode key);

}  // namespace platform::sdl

#pragma once

#include <cstdint>

namespace engine {

// The keys the game reads. The platform maps its own key codes onto these.
enum class KeyCode : uint8_t {
    None = 0,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    Keypad0,
    Keypad1,
    Keypad2,
    Keypad3,
    Keypad4,
    Keypad5,
    Keypad6,
    Keypad7,
    Keypad8,
    Keypad9,
    KeypadEnter,
    KeypadMinus,
    Minus,
    Backspace,
    Delete,
    Escape,
    Return,
    Space,
    Tab,
    UpArrow,
    DownArrow,
    LeftArrow,
    RightArrow,
    PageUp,
    PageDown,
    F11,
    LeftShift,
    RightShift,
    Count
};

}  // namespace engine

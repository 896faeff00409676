/*
 * Translates SDL keycodes to engine key codes, by arithmetic for the number row and by a switch
 * for the rest. It keeps no state, so a key's press and release give the same code, and
 * QueueInputEvent drops whatever comes back as None.
 */
#include "platform/sdl/KeyMap.h"

namespace platform::sdl {

engine::KeyCode MapKey(SDL_Keycode key) {
    using engine::KeyCode;
    // SDL's digit keycodes are consecutive, and the cast relies on Alpha0 to Alpha9 being so too:
    // SDLK_7 is 7 past SDLK_0 and gives Alpha0 + 7.
    if (key >= SDLK_0 && key <= SDLK_9) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (key - SDLK_0));
    }
    switch (key) {
        // Keypad digits are listed singly because SDL places keypad 0 after keypad 9, so an offset
        // from SDLK_KP_0 would not work.
        case SDLK_KP_0:
            return KeyCode::Keypad0;
        case SDLK_KP_1:
            return KeyCode::Keypad1;
        case SDLK_KP_2:
            return KeyCode::Keypad2;
        case SDLK_KP_3:
            return KeyCode::Keypad3;
        case SDLK_KP_4:
            return KeyCode::Keypad4;
        case SDLK_KP_5:
            return KeyCode::Keypad5;
        case SDLK_KP_6:
            return KeyCode::Keypad6;
        case SDLK_KP_7:
            return KeyCode::Keypad7;
        case SDLK_KP_8:
            return KeyCode::Keypad8;
        case SDLK_KP_9:
            return KeyCode::Keypad9;
        case SDLK_KP_ENTER:
            return KeyCode::KeypadEnter;
        case SDLK_KP_MINUS:
            return KeyCode::KeypadMinus;
        case SDLK_MINUS:
            return KeyCode::Minus;
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        case SDLK_DELETE:
            return KeyCode::Delete;
        case SDLK_ESCAPE:
            return KeyCode::Escape;
        // The back button on Android arrives as this key and so acts as Escape.
        case SDLK_AC_BACK:
            return KeyCode::Escape;
        case SDLK_RETURN:
            return KeyCode::Return;
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_TAB:
            return KeyCode::Tab;
        case SDLK_UP:
            return KeyCode::UpArrow;
        case SDLK_DOWN:
            return KeyCode::DownArrow;
        case SDLK_LEFT:
            return KeyCode::LeftArrow;
        case SDLK_RIGHT:
            return KeyCode::RightArrow;
        case SDLK_PAGEUP:
            return KeyCode::PageUp;
        case SDLK_PAGEDOWN:
            return KeyCode::PageDown;
        case SDLK_F11:
            return KeyCode::F11;
        case SDLK_LSHIFT:
            return KeyCode::LeftShift;
        case SDLK_RSHIFT:
            return KeyCode::RightShift;
        default:
            return KeyCode::None;
    }
}

}  // namespace platform::sdl

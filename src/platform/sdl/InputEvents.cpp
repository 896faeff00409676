/*
 * Translates SDL events into the engine's pointer, scroll, key and text input. QueueInputEvent
 * picks the queue by event type and uses InputGeometry to bring mouse and finger positions into
 * the same bottom-left pixel space. A true result means the event was an input event, even if it
 * was dropped, as with other mouse buttons, repeats and unmapped keys.
 */
#include "platform/sdl/InputEvents.h"

#include "engine/Engine.h"
#include "engine/PointerEvent.h"
#include "platform/sdl/KeyMap.h"

namespace platform::sdl {

glm::vec2 InputGeometry::FromWindow(float x, float y) const {
    // Window and output sizes differ on high-density displays. With an 800x600 window and
    // 1600x1200 output, (100, 50) becomes (200, 1100). A window size of zero gives a scale of 1
    // instead of a division by zero.
    const float sx = windowWidth > 0 ? float(outputWidth) / float(windowWidth) : 1.0f;
    const float sy = windowHeight > 0 ? float(outputHeight) / float(windowHeight) : 1.0f;
    return {x * sx, float(outputHeight) - y * sy};
}

glm::vec2 InputGeometry::FromTouch(float x, float y) const {
    return {x * float(outputWidth), float(outputHeight) - y * float(outputHeight)};
}

bool QueueInputEvent(const SDL_Event& e, engine::Engine& engine, const InputGeometry& geometry) {
    using Kind = engine::PointerEvent::Kind;
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                return true;
            engine.QueuePointerEvent({e.type == SDL_MOUSEBUTTONDOWN ? Kind::Down : Kind::Up,
                                      geometry.FromWindow(float(e.button.x), float(e.button.y)),
                                      engine::PointerEvent::kMouse});
            return true;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
            engine.QueuePointerEvent({Kind::Move,
                                      geometry.FromWindow(float(e.motion.x), float(e.motion.y)),
                                      engine::PointerEvent::kMouse});
            return true;
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) return true;
            // SDL reports reversed values when the direction is flipped; negating both axes
            // restores the normal sense.
            const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            engine.input().QueueScroll(
                {flip * e.wheel.preciseX, flip * e.wheel.preciseY},
                geometry.FromWindow(float(e.wheel.mouseX), float(e.wheel.mouseY)));
            return true;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            const auto kind = e.type == SDL_FINGERDOWN ? Kind::Down
                              : e.type == SDL_FINGERUP ? Kind::Up
                                                       : Kind::Move;
            // Touches get ids above the mouse's 0.
            engine.QueuePointerEvent({kind, geometry.FromTouch(e.tfinger.x, e.tfinger.y),
                                      1 + static_cast<int>(e.tfinger.fingerId % 1000)});
            return true;
        }
        case SDL_KEYDOWN:
            // Holding a key queues one press only; repeated characters still arrive as text
            // through SDL_TEXTINPUT.
            if (!e.key.repeat) {
                const auto key = MapKey(e.key.keysym.sym);
                if (key != engine::KeyCode::None) engine.input().QueueKeyDown(key);
            }
            return true;
        case SDL_KEYUP: {
            const auto key = MapKey(e.key.keysym.sym);
            if (key != engine::KeyCode::None) engine.input().QueueKeyUp(key);
            return true;
        }
        case SDL_TEXTINPUT:
            engine.input().QueueText(e.text.text);
            return true;
        default:
            return false;
    }
}

}  // namespace platform::sdl

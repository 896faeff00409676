#pragma once

#include <array>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/KeyCode.h"

namespace engine {

// Keyboard state of the current frame. The platform (or a test) queues key
// changes and typed text at any time; the engine applies the queue at the start
// of each frame, so GetKeyDown/GetKeyUp are true for exactly one frame. A key
// pressed and released within one frame reads as down and up in that frame.
// The static queries read the current engine's state.
class Input {
  public:
    static bool GetKeyDown(KeyCode key);
    static bool GetKey(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool anyKeyDown();
    // Text typed during this frame (UTF-8).
    static const std::string& inputString();
    // The mouse wheel this frame: notches turned (y > 0 away from the player,
    // x > 0 to the right), and where the pointer was when it last turned, in
    // screen pixels (origin bottom-left).
    static glm::vec2 mouseScrollDelta();
    static glm::vec2 mouseScrollPosition();

    // Feeding, by the platform or a test.
    void QueueKeyDown(KeyCode key);
    void QueueKeyUp(KeyCode key);
    // Down and up within one frame.
    void QueueKeyPress(KeyCode key);
    void QueueText(const std::string& utf8);
    void QueueScroll(glm::vec2 notches, glm::vec2 screenPoint);

    // Applied by the engine at the start of a frame.
    void BeginFrame();
    // True when keys, text or scrolling wait for the next frame.
    bool hasQueued() const {
        return !queued_.empty() || !queuedText_.empty() || queuedScroll_ != glm::vec2(0.0f);
    }

    bool keyDown(KeyCode key) const { return down_[Index(key)]; }
    bool keyHeld(KeyCode key) const { return held_[Index(key)]; }
    bool keyUp(KeyCode key) const { return up_[Index(key)]; }
    const std::string& text() const { return text_; }
    glm::vec2 scroll() const { return scroll_; }
    glm::vec2 scrollPosition() const { return scrollAt_; }

  private:
    static size_t Index(KeyCode key) { return static_cast<size_t>(key); }
    struct Change {
        KeyCode key;
        bool down;
    };
    static constexpr size_t kCount = static_cast<size_t>(KeyCode::Count);
    std::array<bool, kCount> down_{};
    std::array<bool, kCount> held_{};
    std::array<bool, kCount> up_{};
    std::vector<Change> queued_;
    std::string queuedText_;
    std::string text_;
    glm::vec2 queuedScroll_{0.0f};
    glm::vec2 scroll_{0.0f};
    glm::vec2 scrollAt_{0.0f};
};

}  // namespace engine

/*
 * Turns input queued at any time into a steady picture for one frame. The Queue calls only
 * collect, and BeginFrame replays the key changes in order and publishes text and scrolling. The
 * static queries read the instance held by the current engine.
 */
#include "engine/Input.h"

#include "engine/Engine.h"

namespace engine {

bool Input::GetKeyDown(KeyCode key) {
    return Engine::Get().input().keyDown(key);
}
bool Input::GetKey(KeyCode key) {
    return Engine::Get().input().keyHeld(key);
}
bool Input::GetKeyUp(KeyCode key) {
    return Engine::Get().input().keyUp(key);
}

bool Input::anyKeyDown() {
    const Input& in = Engine::Get().input();
    for (bool d : in.down_)
        if (d) return true;
    return false;
}

const std::string& Input::inputString() {
    return Engine::Get().input().text();
}

glm::vec2 Input::mouseScrollDelta() {
    return Engine::Get().input().scroll();
}

glm::vec2 Input::mouseScrollPosition() {
    return Engine::Get().input().scrollPosition();
}

void Input::QueueScroll(glm::vec2 notches, glm::vec2 screenPoint) {
    // Notches add up until the next frame, while the last position wins.
    queuedScroll_ += notches;
    scrollAt_ = screenPoint;
}

void Input::QueueKeyDown(KeyCode key) {
    // Keys from Count upwards would index past the state arrays in BeginFrame.
    if (key == KeyCode::None || key >= KeyCode::Count) return;
    queued_.push_back({key, true});
}

void Input::QueueKeyUp(KeyCode key) {
    if (key == KeyCode::None || key >= KeyCode::Count) return;
    queued_.push_back({key, false});
}

void Input::QueueKeyPress(KeyCode key) {
    QueueKeyDown(key);
    QueueKeyUp(key);
}

void Input::QueueText(const std::string& utf8) {
    queuedText_ += utf8;
}

void Input::BeginFrame() {
    // Down and up last one frame; held_ carries over.
    down_.fill(false);
    up_.fill(false);
    for (const Change& c : queued_) {
        const size_t i = Index(c.key);
        if (c.down) {
            // A repeated key down while the key is held does not count as a new press.
            if (!held_[i]) down_[i] = true;
            held_[i] = true;
        } else if (held_[i] || down_[i]) {
            up_[i] = true;
            held_[i] = false;
        }
    }
    queued_.clear();
    // Publishes the queued text; the previous frame's text lands in the queue and is cleared next.
    text_.swap(queuedText_);
    queuedText_.clear();
    scroll_ = queuedScroll_;
    queuedScroll_ = glm::vec2(0.0f);
}

}  // namespace engine

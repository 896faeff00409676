/*
 * Advances an engine by a fixed time step per frame, so stepped time is the frame count times the
 * step and no wall clock is read. Each frame runs the due scheduled actions, then the engine, then
 * the releases left by earlier presses and taps. Input goes straight into the engine's queues.
 */
#include "platform/headless/HeadlessDriver.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"

namespace engine::headless {

HeadlessDriver::HeadlessDriver(Engine& engine, HeadlessConfig config)
    : engine_(engine), config_(config) {
    // The negated test also catches NaN. With a step of zero, stepped time would stand still and
    // RunUntilQuit could not reach its limit.
    if (!(config_.timeStep > 0.0)) config_.timeStep = 1.0 / 60.0;
    engine_.setScreenSize(config_.screenSize);
}

void HeadlessDriver::RunSchedule() {
    const double now = secondsStepped();
    // Actions may schedule more; take the due ones out first.
    std::vector<Scheduled> due;
    // Later actions stay in front and due ones move to the tail, both in call order. The 1e-9
    // absorbs rounding in the frame time.
    auto split = std::stable_partition(schedule_.begin(), schedule_.end(),
                                       [now](const Scheduled& s) { return s.at > now + 1e-9; });
    std::move(split, schedule_.end(), std::back_inserter(due));
    schedule_.erase(split, schedule_.end());
    std::stable_sort(due.begin(), due.end(),
                     [](const Scheduled& a, const Scheduled& b) { return a.at < b.at; });
    for (auto& s : due) s.action();
}

void HeadlessDriver::StepFrame() {
    RunSchedule();
    std::vector<std::function<void()>> release;
    // Taken after RunSchedule, so a key pressed by a scheduled action goes down in this frame and
    // is released after it.
    release.swap(afterNextFrame_);
    engine_.Step(config_.timeStep);
    ++frames_;
    for (auto& r : release) r();
}

void HeadlessDriver::StepFrames(int count) {
    for (int i = 0; i < count; ++i) StepFrame();
}

void HeadlessDriver::StepSeconds(double seconds) {
    // At 1/60 s, 0.51 s is 30.6 steps and runs 31 frames; the 1e-9 keeps rounding from adding one.
    const int frames = static_cast<int>(std::ceil(seconds / config_.timeStep - 1e-9));
    StepFrames(std::max(frames, 0));
}

bool HeadlessDriver::StepUntil(const std::function<bool()>& condition, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (condition()) return true;
        StepFrame();
    }
    // Tested once more so that a condition met by the last frame counts.
    return condition();
}

uint64_t HeadlessDriver::RunUntilQuit(double maxSeconds) {
    const uint64_t start = frames_;
    while (!engine_.quitRequested() && secondsStepped() < maxSeconds) StepFrame();
    return frames_ - start;
}

void HeadlessDriver::PressKey(KeyCode key) {
    engine_.input().QueueKeyDown(key);
    afterNextFrame_.push_back([this, key] { engine_.input().QueueKeyUp(key); });
}

void HeadlessDriver::KeyDown(KeyCode key) {
    engine_.input().QueueKeyDown(key);
}
void HeadlessDriver::KeyUp(KeyCode key) {
    engine_.input().QueueKeyUp(key);
}
void HeadlessDriver::TypeText(const std::string& utf8) {
    engine_.input().QueueText(utf8);
}

void HeadlessDriver::Tap(glm::vec2 position, int pointerId) {
    PointerDown(position, pointerId);
    afterNextFrame_.push_back([this, position, pointerId] { PointerUp(position, pointerId); });
}

void HeadlessDriver::PointerDown(glm::vec2 position, int pointerId) {
    engine_.QueuePointerEvent({PointerEvent::Kind::Down, position, pointerId});
}
void HeadlessDriver::PointerMove(glm::vec2 position, int pointerId) {
    engine_.QueuePointerEvent({PointerEvent::Kind::Move, position, pointerId});
}
void HeadlessDriver::PointerUp(glm::vec2 position, int pointerId) {
    engine_.QueuePointerEvent({PointerEvent::Kind::Up, position, pointerId});
}

void HeadlessDriver::At(double seconds, std::function<void()> action) {
    schedule_.push_back({seconds, std::move(action)});
}

}  // namespace engine::headless

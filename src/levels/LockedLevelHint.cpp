/*
 * Answers a tap on a locked level's card with a short shake and a message naming the level to
 * clear first. Unlocked levels ignore the tap here. The message replaces the detail text for a
 * while, then PutTextBack restores it.
 */
#include "levels/LockedLevelHint.h"

#include <cmath>

#include <glm/gtc/constants.hpp>

#include "content/GameData.h"
#include "content/LevelSettingsData.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/Tweens.h"
#include "levels/LevelManager.h"

namespace Korvane::Cryptsum {

namespace {
constexpr float kShakeSeconds = 0.4f;
constexpr float kShakeWidth = 24.0f;  // canvas units either side
}  // namespace

void LockedLevelHint::Awake() {
    if (auto* rect = GetComponent<engine::RectTransform>()) home_ = rect->anchoredPosition();
}

// Finds the level whose NextLevel is this one; the first match wins, and the general sentence
// serves when there is none.
std::string LockedLevelHint::Message(const LevelSettingsData& level, const GameData* data) {
    if (data)
        for (const auto& other : data->Levels())
            if (other->NextLevel == &level)
                return "Clear " + LevelManager::DisplayName(*other) + " to open it";
    return "Clear the level before to open it";
}

void LockedLevelHint::OnPointerClick(engine::PointerEventData&) {
    if (!level || LevelManager::IsUnlocked(*level)) return;
    if (auto* rect = GetComponent<engine::RectTransform>()) {
        // Stops a shake still running and returns the card home, so quick taps do not pile up
        // offsets.
        engine::Tweens::Kill(rect);
        rect->setAnchoredPosition(home_);
        engine::Ref<engine::RectTransform> card(rect);
        const glm::vec2 home = home_;
        engine::Tweens::Float(0.0f, 1.0f, kShakeSeconds,
                              [card, home](float t) {
                                  if (!card) return;
                                  // Three full swings that fade to nothing: at t = 1/12 the offset
                                  // is 22 units, at t = 1 it is 0.
                                  const float dx = std::sin(t * 6.0f * glm::pi<float>()) *
                                                   kShakeWidth * (1.0f - t);
                                  card->setAnchoredPosition(home + glm::vec2(dx, 0.0f));
                              })
            .SetTarget(rect)
            .SetUpdate(true);
    }
    if (!detail) return;
    // Saved only while no message is up; otherwise a second tap would save the message itself as
    // the original.
    if (shown_ == 0) shownText_ = detail->text();
    detail->setText(Message(*level, GameData::Shared()));
    StartCoroutine(PutTextBack(shownText_, ++shown_));
}

engine::Routine LockedLevelHint::PutTextBack(std::string text, int shown) {
    co_await engine::WaitForSecondsRealtime(seconds);
    // A later tap keeps the message up for its own time.
    if (shown != shown_) co_return;
    shown_ = 0;
    if (detail) detail->setText(text);
}

}  // namespace Korvane::Cryptsum

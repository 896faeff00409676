#pragma once

#include <string>

#include "engine/Behaviour.h"
#include "engine/EventSystemHandlers.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Text.h"

namespace Korvane::Cryptsum {

struct LevelSettingsData;
class GameData;

// Answers a tap on a locked level's card, which the card's button ignores: the
// card shakes and its detail line says which level opens it, for `seconds` of
// real time. Lives on the card, beside its LevelButton.
class LockedLevelHint : public engine::Behaviour, public engine::IPointerClickHandler {
  public:
    LevelSettingsData* level = nullptr;
    // The card's detail line, borrowed for the message.
    engine::Ref<engine::Text> detail;
    float seconds = 2.0f;

    // "Clear <the level before> to open it" (the level whose next level this is).
    static std::string Message(const LevelSettingsData& level, const GameData* data);

    void OnPointerClick(engine::PointerEventData& data) override;
    // True while the message stands in the detail line.
    bool Showing() const { return shown_ != 0; }

  protected:
    void Awake() override;

  private:
    engine::Routine PutTextBack(std::string text, int shown);
    glm::vec2 home_{0.0f};
    std::string shownText_;
    int shown_ = 0;
};

}  // namespace Korvane::Cryptsum

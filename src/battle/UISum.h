#pragma once

#include <string>

#include "engine/Behaviour.h"
#include "engine/Color.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Ref.h"
#include "engine/Text.h"
#include "engine/Tween.h"

namespace Korvane::Cryptsum {
class BaseMonster;
}

// One entry of the selected monsters' question list: the question, what the player
// has typed, a background in the question type's colour and the "answerable" and
// "answered" marks. Free while its object is inactive; deactivation clears it.
// An empty answer (nothing typed yet, cleared, or a wrong attempt that has
// flashed) shows "?".
class UISum : public engine::Behaviour {
  public:
    engine::Ref<engine::Text> sumText;
    engine::Ref<engine::Text> answerText;
    engine::Ref<engine::Image> background;
    engine::Ref<engine::GameObject> sumActiveImage;
    engine::Ref<engine::GameObject> sumAnsweredImage;
    // Seconds of each half of the wrong-answer flash (real time).
    float wrongAnswerFlashTime = 0.15f;
    engine::Color defaultColor = engine::Color::white();
    float backgroundAlpha = 0.6f;
    static constexpr const char* kNoAnswer = "?";

    Korvane::Cryptsum::BaseMonster* monster() const;

    void SetSum(Korvane::Cryptsum::BaseMonster* newMonster, const std::string& newSumText,
                const engine::Color& backgroundColor);
    void ActivateSum(bool activate);
    void TypeAnswer(const std::string& answer);
    void SumAnswered();
    void WrongAnswer();

  protected:
    void OnDisable() override;

  private:
    void ShowAnswer(const std::string& answer);

    engine::Ref<Korvane::Cryptsum::BaseMonster> monster_;
    engine::Tween flash_;
};

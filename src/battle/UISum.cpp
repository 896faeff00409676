#include "battle/UISum.h"

#include "battle/BaseMonster.h"
#include "battle/BattleSounds.h"
#include "battle/Shield.h"
#include "engine/Sequence.h"
#include "engine/Tweens.h"

using Korvane::Cryptsum::BaseMonster;
using Korvane::Cryptsum::BattleClip;
using Korvane::Cryptsum::BattleSounds;

BaseMonster* UISum::monster() const {
    return monster_.get();
}

void UISum::SetSum(BaseMonster* newMonster, const std::string& newSumText,
                   const engine::Color& backgroundColor) {
    monster_ = engine::Ref<BaseMonster>(newMonster);
    if (sumText) sumText->setText(newSumText);
    if (background) background->setColor(backgroundColor.WithAlpha(backgroundAlpha));
}

void UISum::ActivateSum(bool activate) {
    if (sumActiveImage) sumActiveImage->SetActive(activate);
    if (BaseMonster* m = monster_.get())
        if (auto shield = m->currentShield()) shield->IsActive = activate;
}

void UISum::TypeAnswer(const std::string& answer) {
    // A key typed while a wrong attempt still flashes starts the next attempt: the
    // flash must not turn the new digits red nor blank them when it ends.
    if (flash_.IsActive()) {
        flash_.Kill();
        if (answerText) answerText->setColor(defaultColor);
    }
    ShowAnswer(answer);
}

void UISum::ShowAnswer(const std::string& answer) {
    // Nothing typed reads as the "?" that asks for an answer.
    if (answerText) answerText->setText(answer.empty() ? std::string(kNoAnswer) : answer);
}

void UISum::SumAnswered() {
    if (sumAnsweredImage) sumAnsweredImage->SetActive(true);
}

void UISum::WrongAnswer() {
    BattleSounds::Play(BattleClip::WrongAnswer);
    engine::Text* text = answerText.get();
    if (!text) return;
    flash_.Kill();
    auto get = [text] { return text->color(); };
    auto set = [text](engine::Color c) { text->setColor(c); };
    engine::Sequence flash = engine::Tweens::CreateSequence();
    flash.Append(engine::Tweens::To<engine::Color>(get, set, engine::Color(1.0f, 0.0f, 0.0f, 1.0f),
                                                   wrongAnswerFlashTime));
    flash.Append(engine::Tweens::To<engine::Color>(get, set, defaultColor, wrongAnswerFlashTime));
    // The attempt is over: the entry asks for an answer again.
    flash.OnComplete([text] { text->setText(kNoAnswer); });
    // Real time: the flash must play out while sudden death freezes the game.
    flash.SetUpdate(true).SetTarget(text);
    flash_ = flash;
}

void UISum::OnDisable() {
    // A flash still running would blank the "?" of the freed entry when it ends.
    flash_.Kill();
    if (answerText) answerText->setColor(defaultColor);
    if (sumActiveImage) sumActiveImage->SetActive(false);
    if (sumAnsweredImage) sumAnsweredImage->SetActive(false);
    if (sumText) sumText->setText("");
    ShowAnswer("");
    if (BaseMonster* m = monster_.get())
        if (auto shield = m->currentShield()) shield->IsActive = false;
    monster_.reset();
}

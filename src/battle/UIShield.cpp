/*
 * Keeps the question entries of the selected monsters and passes answers and mistakes to the entry
 * of the monster concerned. An entry is free while its object is inactive: AddSum fills the first
 * free one, and RemoveSum frees it and moves it to the back. Both then highlight the front entry
 * again, whereas AnswerSum passes the highlight on at the end of the frame.
 */
#include "battle/UIShield.h"

#include "battle/BaseMonster.h"
#include "battle/ColorConvert.h"
#include "battle/Shield.h"
#include "battle/UISum.h"

namespace Korvane::Cryptsum {

engine::Ref<UIShield> UIShield::instance;

UIShield* UIShield::Instance() {
    return instance.get();
}

void UIShield::Awake() {
    if (UIShield* old = instance.get(); old && old != this) engine::Destroy(old->gameObject());
    instance = engine::Ref<UIShield>(this);
}

void UIShield::OnDestroy() {
    // An older list destroyed by Awake must not clear the reference to the newer one.
    if (instance.get() == this) instance.reset();
}

void UIShield::ActivateMultipleSelection(bool activate) {
    // Each entry is switched off itself, because AddSum looks at activeSelf: hiding only the panel
    // would leave the entries taken.
    if (!activate)
        for (auto& entry : multipleSumList)
            if (entry) entry->gameObject()->SetActive(false);
    if (multipleSelectionPanel) multipleSelectionPanel->SetActive(activate);
}

void UIShield::AddSum(BaseMonster* monster) {
    for (auto& entry : multipleSumList) {
        if (!entry || entry->gameObject()->activeSelf()) continue;
        entry->gameObject()->SetActive(true);
        auto shield = monster->currentShield();
        // A monster without a shield gets an empty question and a default colour.
        Rgba colour = outlineColorsData && shield
                          ? outlineColorsData->ReturnOutlineColor(shield->ReturnShieldSumType())
                          : Rgba{};
        entry->SetSum(monster, shield ? shield->ReturnQuestionString() : std::string(),
                      ToColor(colour));
        break;
    }
    ActivateSums();
}

void UIShield::ActivateSums() {
    // The front entry comes last, so its shield ends up active whatever the loop switched off.
    for (auto& entry : multipleSumList)
        if (entry) entry->ActivateSum(false);
    if (!multipleSumList.empty() && multipleSumList.front())
        multipleSumList.front()->ActivateSum(true);
}

void UIShield::RemoveSum(BaseMonster* monster) {
    for (size_t i = 0; i < multipleSumList.size(); ++i) {
        UISum* entry = multipleSumList[i].get();
        if (!entry || entry->monster() != monster) continue;
        // Deactivation runs the entry's OnDisable, which clears its monster, so the match has to
        // be made before this.
        entry->gameObject()->SetActive(false);
        // The order on screen and the order in the list must change together, as the front of the
        // list is the highlighted entry.
        entry->transform()->SetAsLastSibling();
        auto moved = multipleSumList[i];
        multipleSumList.erase(multipleSumList.begin() + static_cast<std::ptrdiff_t>(i));
        multipleSumList.push_back(moved);
        break;
    }
    ActivateSums();
}

void UIShield::AnswerSum(BaseMonster* monster) {
    for (size_t i = 0; i < multipleSumList.size(); ++i) {
        UISum* entry = multipleSumList[i].get();
        if (!entry || entry->monster() != monster) continue;
        entry->SumAnswered();
        entry->ActivateSum(false);
        // The answered entry keeps its place until RemoveSum, so the next question is at i + 1;
        // after the last entry there is nothing to start.
        if (i + 1 < multipleSumList.size())
            StartCoroutine(ActivateNextSum(static_cast<int>(i + 1)));
        return;
    }
}

engine::Routine UIShield::ActivateNextSum(int sumIndex) {
    // The key that completed the previous answer has reached every monster by the
    // end of this frame; only then may the next question take keys.
    co_await engine::EndOfFrame{};
    if (sumIndex < static_cast<int>(multipleSumList.size())) {
        UISum* entry = multipleSumList[static_cast<size_t>(sumIndex)].get();
        // A free entry has no question to highlight.
        if (entry && entry->gameObject()->activeSelf()) entry->ActivateSum(true);
    }
}

void UIShield::TypeAnswer(BaseMonster* monster, const std::string& answer) {
    for (auto& entry : multipleSumList)
        if (entry && entry->monster() == monster) entry->TypeAnswer(answer);
}

void UIShield::WrongAnswer(BaseMonster* monster) {
    for (auto& entry : multipleSumList)
        if (entry && entry->monster() == monster) entry->WrongAnswer();
}

}  // namespace Korvane::Cryptsum

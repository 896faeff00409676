#pragma once

#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "questions/OutlineColorsData.h"

class UISum;

namespace Korvane::Cryptsum {

class BaseMonster;

// The on-screen list of the selected monsters' questions. It decides which
// selected monster may be answered: only the highlighted entry's shield is
// active, and the first entry is always the highlighted one. Scene singleton: a
// newer list destroys the object of the older one.
class UIShield : public engine::Behaviour {
  public:
    static UIShield* Instance();

    const OutlineColorsData* outlineColorsData = nullptr;
    engine::Ref<engine::GameObject> multipleSelectionPanel;
    // The panel's entries in display order.
    std::vector<engine::Ref<UISum>> multipleSumList;

    void ActivateMultipleSelection(bool activate);
    void AddSum(BaseMonster* monster);
    void RemoveSum(BaseMonster* monster);
    void AnswerSum(BaseMonster* monster);
    void TypeAnswer(BaseMonster* monster, const std::string& answer);
    void WrongAnswer(BaseMonster* monster);

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    void ActivateSums();
    engine::Routine ActivateNextSum(int sumIndex);

    static engine::Ref<UIShield> instance;
};

}  // namespace Korvane::Cryptsum

#pragma once

#include <cstdint>
#include <string>

#include "engine/Event.h"
#include "questions/SumsTemplate.h"

namespace Korvane::Cryptsum {

// One question a monster carries, and its answer. A plain object owned by its
// monster's shield list; it generates its own question with the generator's
// operations (and the generator's shared memory of recent answers).
class Shield : public SumsTemplate {
  public:
    using DestroyShieldEvent = engine::Event<>;

    // The question is the highlighted, answerable one.
    bool IsActive = false;
    std::int32_t currentValue = 3;
    std::int32_t x = 0;
    std::int32_t y = 0;
    SumsType currentSumType = SumsType::Sum;
    // Raised when the shield is broken; its monster subscribes.
    DestroyShieldEvent OnDestroyShield;

    void Setup(SumsLevel sumLevel, SumsType sumType);
    std::int32_t CurrentValue() const { return currentValue; }
    std::string ReturnQuestionString() const;
    static std::string ReturnOperationSymbol(SumsType sumType);
    SumsType ReturnShieldSumType() const { return currentSumType; }
    void DestroyShield();
};

}  // namespace Korvane::Cryptsum

#include "battle/Shield.h"

#include "questions/SumsQuestion.h"

namespace Korvane::Cryptsum {

void Shield::Setup(SumsLevel sumLevel, SumsType sumType) {
    // The question record draws in the same order as play always has (answer, then
    // operands; or the division triple), so tools and tests see the same questions.
    SumsQuestion question = SumsQuestion::Draw(*this, sumLevel, sumType);
    currentSumType = sumType;
    x = question.x;
    y = question.y;
    currentValue = question.answer;
}

std::string Shield::ReturnQuestionString() const {
    return SumsQuestion::ReturnQuestionString(x, y, currentSumType);
}

std::string Shield::ReturnOperationSymbol(SumsType sumType) {
    return SumsQuestion::ReturnOperationSymbol(sumType);
}

void Shield::DestroyShield() {
    if (!OnDestroyShield.empty()) OnDestroyShield.Invoke();
}

}  // namespace Korvane::Cryptsum

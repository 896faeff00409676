// Monsters tell apart by kind: their size and crown follow the questions they
// carry, their bandages the type of those questions, and the crown stays
// where a tap picks the figure.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>
#include <vector>

#include "battle/MonsterSilhouette.h"
#include "platform/sdl/MonsterFigure.h"
#include "scenes/MummyFigure.h"

namespace Korvane::Cryptsum::testing {
namespace {

using platform::sdl::BuildMonsterFigure;
using platform::sdl::FigureTriangle;
using platform::sdl::MonsterLook;
using Type = MonstersData::SumsType;
using Ability = MonstersData::Abilities;

TEST(MonsterKindTest, MoreQuestionsStandTallerAndFromThreeOnWearACrown) {
    float last = 0.0f;
    for (int life = 1; life <= 5; ++life) {
        const MummyKind kind = KindOf(life, Type::Sum, Ability::None);
        EXPECT_GT(kind.scale, last) << "life " << life;
        EXPECT_EQ(kind.crown, life >= 3) << "life " << life;
        last = kind.scale;
    }
    EXPECT_TRUE(KindOf(1, Type::Sum, Ability::ZigZag).looseEnds);
    EXPECT_FALSE(KindOf(1, Type::Sum, Ability::None).looseEnds);
}

// The gold of the crown, as the figure paints it.
bool IsCrown(const FigureTriangle& t) {
    return !t.emissive && t.color.r > 0.9f && t.color.g > 0.7f && t.color.g < 0.8f &&
           t.color.b < 0.3f;
}

TEST(MonsterKindTest, TheCrownSitsOnTheHeadInsideTheSilhouetteThatPicksTheFigure) {
    std::vector<FigureTriangle> plain, crowned;
    MonsterLook look;
    BuildMonsterFigure(look, plain);
    look.crown = true;
    BuildMonsterFigure(look, crowned);
    EXPECT_TRUE(std::none_of(plain.begin(), plain.end(), IsCrown));
    auto top = [](const std::vector<FigureTriangle>& figure) {
        float y = 0.0f;
        for (const FigureTriangle& t : figure)
            for (const auto& p : t.p) y = std::max(y, p.y);
        return y;
    };
    EXPECT_GT(top(crowned), top(plain) + 0.05f) << "the crown rises over the head";
    int gold = 0;
    for (const FigureTriangle& t : crowned) {
        if (!IsCrown(t)) continue;
        ++gold;
        for (const auto& p : t.p) EXPECT_TRUE(MonsterSilhouette::Contains(p)) << p.x << ", " << p.y;
    }
    EXPECT_GE(gold, 6);
}

TEST(MonsterKindTest, EachQuestionTypeWrapsItsFigureItsOwnWay) {
    std::set<std::tuple<size_t, float, float>> looks;
    for (Type type :
         {Type::Sum, Type::Subtraction, Type::Division, Type::Multiplication, Type::Exponential}) {
        MonsterLook look;
        look.wraps = KindOf(1, type, Ability::None).wraps;
        std::vector<FigureTriangle> figure;
        BuildMonsterFigure(look, figure);
        // How many bands it is wound in and the shade of its bandages tell the
        // patterns apart.
        float red = 0.0f, green = 0.0f;
        for (const FigureTriangle& t : figure)
            if (!t.emissive) red = std::max(red, t.color.r), green = std::max(green, t.color.g);
        EXPECT_TRUE(looks.emplace(figure.size(), red, green).second)
            << "type " << static_cast<int>(type) << " looks like another";
    }
}

}  // namespace
}  // namespace Korvane::Cryptsum::testing

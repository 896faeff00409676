#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace Korvane::Cryptsum {

// The one random source of the game's play: questions, the difficulty picker, the
// spawner and the first-room choice all draw from it, so seeding it makes a test, a bot
// run or a replay repeatable. Process-wide, main thread only; seeded from the clock
// until someone calls Seed.
class GameRandom {
  public:
    using Engine = std::mt19937_64;

    static void Seed(std::uint64_t seed);
    static void SeedFromClock();

    // Integer draw that includes the first bound and excludes the second: [first, second)
    // when first < second, (second, first] when first > second, and first when equal.
    static std::int32_t Range(std::int32_t first, std::int32_t second);

    // Real draw in [min, max], both ends included (bounds may come in either order).
    static float Range(float min, float max);

    // A uniform pick: the element at Range(0, size). The list must not be empty.
    template <class T>
    static const T& Pick(const std::vector<T>& list) {
        return list[static_cast<std::size_t>(Range(0, static_cast<std::int32_t>(list.size())))];
    }

    static Engine& Generator();
};

}  // namespace Korvane::Cryptsum

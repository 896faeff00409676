/*
 * Keeps one engine in a function-local static, built and clock-seeded on first use; seeding and
 * both draws reach it through Generator, so every draw advances the same sequence.
 */
#include "questions/GameRandom.h"

#include <chrono>
#include <cmath>
#include <limits>

namespace Korvane::Cryptsum {

GameRandom::Engine& GameRandom::Generator() {
    static Engine engine{
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())};
    return engine;
}

void GameRandom::Seed(std::uint64_t seed) {
    Generator().seed(seed);
}

void GameRandom::SeedFromClock() {
    Generator().seed(
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
}

std::int32_t GameRandom::Range(std::int32_t first, std::int32_t second) {
    // Returns without drawing, so equal bounds leave the sequence where it was.
    if (first == second) return first;
    std::int64_t lo = first;
    // Widened first because this runs before the order is known: with second at the lowest int32,
    // a 32-bit subtraction would overflow.
    std::int64_t hi = static_cast<std::int64_t>(second) - 1;
    if (first > second) {
        lo = static_cast<std::int64_t>(second) + 1;
        hi = first;
    }
    std::uniform_int_distribution<std::int64_t> draw(lo, hi);
    return static_cast<std::int32_t>(draw(Generator()));
}

float GameRandom::Range(float min, float max) {
    float lo = std::fmin(min, max);
    float hi = std::fmax(min, max);
    if (lo == hi) return lo;
    // The distribution excludes its upper bound, so the next double above hi is passed to let hi
    // itself come out.
    std::uniform_real_distribution<double> draw(
        lo, std::nextafter(static_cast<double>(hi), std::numeric_limits<double>::infinity()));
    float value = static_cast<float>(draw(Generator()));
    if (value < lo) return lo;
    if (value > hi) return hi;
    return value;
}

}  // namespace Korvane::Cryptsum

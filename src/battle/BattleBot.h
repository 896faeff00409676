#pragma once

#include <cstdint>
#include <optional>
#include <random>

#include <glm/vec2.hpp>

#include "battle/BattleSetup.h"

namespace engine {
class Button;
class RectTransform;
namespace headless {
class HeadlessDriver;
}
}  // namespace engine

namespace Korvane::Cryptsum {

class BaseMonster;

// A player for a loaded "GameScene" that uses only what a person uses: it taps
// monsters where they are on screen (so a monster hidden behind the interface is
// not picked), takes up to maxSelect of them at once, nearest to the finish first,
// and types each answer digit by digit on the on-screen keys, waiting digitDelay
// real seconds per key and getting a digit wrong with probability errorRate. Its
// own random source (seeded) decides the mistakes, so the game's draws stay those
// of the game's seed.
class BattleBot {
  public:
    struct Options {
        double digitDelay = 0.4;
        double errorRate = 0.0;
        int maxSelect = 4;
        std::uint64_t seed = 1;
    };

    BattleBot(engine::headless::HeadlessDriver& driver, Options options);

    // Plays until the room ends (won or lost) or maxSeconds of play have been
    // stepped; the outcome so far.
    BattleOutcome Play(double maxSeconds);

    // Where a tap picks this monster now: a screen point over its pick box that
    // no interface element covers and whose ray hits it first; none when hidden.
    static std::optional<glm::vec2> TapPoint(const BaseMonster& monster);
    // The centre of an interface element on screen.
    static glm::vec2 ScreenCenter(const engine::RectTransform& element);
    // The on-screen key that types the next digit of the highlighted
    // question's answer, wrong at `errorRate` (a random other digit); null
    // when no question is highlighted or its key is hidden.
    static engine::Button* NextKey(double errorRate, std::mt19937_64& random);

  private:
    void Act();
    void StepSeconds(double seconds);

    engine::headless::HeadlessDriver& driver_;
    Options options_;
    std::mt19937_64 random_;
};

}  // namespace Korvane::Cryptsum

#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

namespace engine {
class Engine;
}

namespace Korvane::Cryptsum {

// Plays one level of an already started game as a person would: from the main
// menu it taps the level's button (opening its tab first), lets the battle bot
// play every room, follows the end panels (next room, then back to the menu) and
// reports the level's result as the game showed it. In a Survival level the bot
// plays for a bounded time and then lets the monsters through.
class Autoplay {
  public:
    struct AutoplayOptions {
        // The level asset's name ("Adventure_1", "Survival_1"), or an Adventure
        // level's Id in decimal.
        std::string level;
        double digitDelay = 0.4;  // real seconds per typed digit
        double errorRate = 0.0;   // chance of each digit being typed wrong
        std::uint64_t seed = 1;   // the bot's own mistakes
        // Seeds the game's own draws (rooms, questions, monsters) when not 0, so
        // that a run can be repeated.
        std::uint64_t gameSeed = 0;
        // Seconds of game time after which the run is given up.
        double maxSeconds = 3600.0;
        // A Survival room never ends while the bot keeps up, so after this many
        // seconds of play the bot stops answering and the run ends as a loss, the
        // way every Survival run ends. Adventure rooms end by themselves.
        double survivalSeconds = 300.0;
        // When above 0, the run is of this event instead: the bot opens the
        // Events tab, joins the event (typing `eventCode` when it needs one) and
        // plays it; the line then holds "event" and "joined" too.
        std::int32_t eventId = 0;
        std::string eventCode;
    };

    // Drives the engine (its first scene loaded) frame by frame at 1/60 s until
    // the run is over and the menu shows again, then writes one JSON line to out:
    // {"level", "completed", "rooms", "score", "stars", "newBest", "rank"}.
    // Returns 0 when the line was written, 1 when the level could not be found or
    // started or the run did not end in time (a JSON line with "error" is written).
    static int Run(engine::Engine& engine, const AutoplayOptions& options, std::ostream& out);
};

}  // namespace Korvane::Cryptsum

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "DesignerCommand.h"

namespace Korvane::Cryptsum {

struct LevelSettingsData;

// "simulate": lets the battle bot play whole runs of a level headless, every room of
// its chain in the order the level manager plays them, and prints one JSON line with
// the runs won, lost and left undecided at the time limit, the spread of the scores
// (an Adventure level's won runs; the seconds survived by the Survival runs that
// ended) and the star thresholds those scores suggest (see docs/LEVEL_DESIGN.md).
class SimulateCommand : public DesignerCommand {
  public:
    CLI::App* Register(CLI::App& app) override;
    int Run(std::ostream& out, std::ostream& err) override;

    // The score below which a share q (0 to 1) of the sorted scores lies: the value of
    // nearest rank ceil(q * n). The scores must not be empty.
    static std::int32_t Percentile(const std::vector<std::int32_t>& sorted, double q);

    // Two- to five-star thresholds from sorted run scores: the 25th, 50th, 75th and 90th
    // percentiles, each raised to at least one above the one before, so more stars
    // always ask for more.
    static std::vector<std::int32_t> SuggestThresholds(const std::vector<std::int32_t>& sorted);

  private:
    enum class Outcome {
        Won,         // every room of an Adventure run won (a Survival run never is)
        Lost,        // a room lost: every Survival run that ends
        Unfinished,  // a room still undecided at --max-seconds
    };
    struct RunResult {
        Outcome outcome = Outcome::Lost;
        // Adventure: the sum of the room seconds of a won run, else 0. Survival: the
        // seconds survived (reached, for an unfinished run).
        std::int32_t score = 0;
        int rooms = 0;  // rooms played
    };

    RunResult PlayRun(LevelSettingsData& level, std::uint64_t seed);

    std::string level_;
    int runs_ = 20;
    double digitDelay_ = 0.4;
    double errorRate_ = 0.0;
    std::optional<std::uint64_t> seed_;
    double maxSeconds_ = 1800.0;
};

}  // namespace Korvane::Cryptsum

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
// the spread of the scores of the finished runs, the share of runs won and the star
// thresholds those scores suggest (see docs/LEVEL_DESIGN.md for the rule).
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
    struct RunResult {
        bool won = false;      // every room won (Adventure) or the run ended (Survival)
        bool finished = true;  // false when a room hit --max-seconds still undecided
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

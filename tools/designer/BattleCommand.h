#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "DesignerCommand.h"

namespace Korvane::Cryptsum {

// "battle": plays one room of a level headless with the battle bot and prints one
// JSON line with the outcome, the room's score and what happened in the room.
class BattleCommand : public DesignerCommand {
  public:
    CLI::App* Register(CLI::App& app) override;
    int Run(std::ostream& out, std::ostream& err) override;

  private:
    std::string level_;
    int room_ = 1;
    double digitDelay_ = 0.4;
    double errorRate_ = 0.0;
    std::optional<std::uint64_t> seed_;
    double maxSeconds_ = 1800.0;
};

}  // namespace Korvane::Cryptsum

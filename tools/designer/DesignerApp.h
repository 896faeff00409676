#pragma once

#include <memory>
#include <ostream>
#include <vector>

#include "DesignerCommand.h"

namespace Korvane::Cryptsum {

// The level designers' tool: a command line of subcommands (questions, and later
// battle and simulate). Each subcommand is a DesignerCommand registered here.
class DesignerApp {
  public:
    DesignerApp();

    void AddCommand(std::unique_ptr<DesignerCommand> command);
    // Parses argv and runs the chosen subcommand; the program's exit status.
    int Run(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

    // A designer with every built-in subcommand.
    static int Main(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

  private:
    CLI::App app_;
    std::vector<std::unique_ptr<DesignerCommand>> commands_;
    std::vector<CLI::App*> subcommands_;
};

}  // namespace Korvane::Cryptsum

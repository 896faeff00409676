#pragma once

#include <ostream>

#include <CLI/CLI.hpp>

namespace Korvane::Cryptsum {

// One subcommand of the designer's command line: it declares its options on its own
// subcommand and runs once the line has been parsed. Owned by DesignerApp.
class DesignerCommand {
  public:
    virtual ~DesignerCommand() = default;
    // Adds the subcommand and its options to app.
    virtual CLI::App* Register(CLI::App& app) = 0;
    // Runs the parsed subcommand; the exit status of the program.
    virtual int Run(std::ostream& out, std::ostream& err) = 0;
};

}  // namespace Korvane::Cryptsum

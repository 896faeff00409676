/*
 * Parses the command line and hands control to the subcommand it names. Commands must be added
 * before Run, because adding one is what registers its options with the parser.
 */
#include "DesignerApp.h"

#include "BattleCommand.h"
#include "QuestionsCommand.h"
#include "SimulateCommand.h"

namespace Korvane::Cryptsum {

DesignerApp::DesignerApp() : app_("Cryptsum level design tools", "cryptsum-designer") {
    app_.require_subcommand(1);
}

void DesignerApp::AddCommand(std::unique_ptr<DesignerCommand> command) {
    // Both vectors grow together, so index i names the same command in each; Run depends on that
    // pairing.
    subcommands_.push_back(command->Register(app_));
    commands_.push_back(std::move(command));
}

int DesignerApp::Run(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    try {
        app_.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 also raises a ParseError for --help, for which exit prints the help text and
        // returns 0.
        return app_.exit(e, out, err);
    }
    for (std::size_t i = 0; i < commands_.size(); ++i) {
        if (subcommands_[i]->parsed()) return commands_[i]->Run(out, err);
    }
    return 1;
}

int DesignerApp::Main(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    DesignerApp app;
    app.AddCommand(std::make_unique<QuestionsCommand>());
    app.AddCommand(std::make_unique<BattleCommand>());
    app.AddCommand(std::make_unique<SimulateCommand>());
    return app.Run(argc, argv, out, err);
}

}  // namespace Korvane::Cryptsum

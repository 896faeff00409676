// The game: opens its window (or runs headless) over the game's libraries.
#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>

#include "app/cryptsum/GameHost.h"
#include "cryptsum/Version.h"

// Turns the command line into one GameHost::Options and hands it to GameHost::Run, whose result
// becomes the exit code. Each option is bound to a field, so parsing writes straight into the
// struct and an option left out keeps the default from GameHost.h. Range checks and exclusions are
// settled during parsing, before any game service starts.
int main(int argc, char** argv) {
    Korvane::Cryptsum::GameHost::Options options;
    // Taken before parsing, because --after and the logged start-up times are measured from this
    // point.
    options.launch = std::chrono::steady_clock::now();
    CLI::App cli{"Cryptsum: answer the monsters' sums before they reach you."};
    cli.add_flag("--headless", options.headless, "Run the game loop without a window");
    cli.add_option("--frames", options.frames, "Stop after this many frames (0: run until quit)")
        ->check(CLI::NonNegativeNumber);
    cli.add_flag("--validate-data", options.validateData,
                 "Load every data asset, print every problem, exit non-zero on any");
    // GameHost::Run tests autoplay before headless, so a bot run returns before any window is
    // created.
    cli.add_option("--autoplay", options.autoplayLevel,
                   "With --headless: let the bot play this level (asset name or Adventure Id) "
                   "from the menu and print its result as one JSON line");
    cli.add_option("--autoplay-event", options.autoplayEvent,
                   "With --headless: join this event from the Events tab, let the bot play it "
                   "and print the result (joined, score, rank, newBest) as one JSON line")
        ->check(CLI::PositiveNumber);
    cli.add_option("--code", options.eventCode, "Autoplay event: the join code to type");
    // The windowed --demo bot uses this delay and the error rate too.
    cli.add_option("--digit-delay", options.digitDelay, "Autoplay: real seconds per typed digit")
        ->check(CLI::NonNegativeNumber);
    cli.add_option("--error-rate", options.errorRate,
                   "Autoplay: chance that a typed answer is wrong")
        ->check(CLI::Range(0.0, 1.0));
    // For --demo a seed of 0 becomes 1; autoplay receives the 0 unchanged.
    cli.add_option("--seed", options.seed,
                   "Autoplay: seed of the game's draws, for a repeatable run");
    cli.add_option("--survival-seconds", options.survivalSeconds,
                   "Autoplay: seconds of a Survival run after which the bot stops answering, "
                   "so that the run ends as a loss")
        ->check(CLI::NonNegativeNumber);
    cli.add_option(
        "--screenshot", options.screenshot,
        "Save what the window shows as a PNG file (at --after, or the last of --frames)");
    auto* after = cli.add_option("--after", options.afterSeconds,
                                 "Seconds from launch after which the windowed game ends "
                                 "(saving --screenshot first)")
                      ->check(CLI::PositiveNumber);
    // The name can't be checked here: scenes are registered later, in GameHost::Run, which returns
    // 1 for an unknown one.
    auto* scene = cli.add_option("--scene", options.scene,
                                 "The scene to open once the menu is up (RoomMenu, or GameScene "
                                 "for the first Adventure level)");
    auto* demo = cli.add_flag("--demo", options.demo,
                              "The battle bot plays the first Adventure level in the window");
    // These three act through WindowDirector, which a headless run never creates, so combining
    // them is a parse error.
    auto* headless = cli.get_option("--headless");
    after->excludes(headless);
    scene->excludes(headless);
    demo->excludes(headless);
    cli.add_option("--data", options.dataDir, "The folder for saves and logs");
    cli.add_option("--settings", options.settingsFile, "The settings file to use");
    cli.set_version_flag("--version", "cryptsum " + std::string(Korvane::Cryptsum::kVersion),
                         "Print the version and exit");
    // The macro returns from main on a parse error, --help or --version, so Run sees only accepted
    // options.
    CLI11_PARSE(cli, argc, argv);
    return Korvane::Cryptsum::GameHost::Run(options);
}

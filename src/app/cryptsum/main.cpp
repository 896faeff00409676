// The game: opens its window (or runs headless) over the game's libraries.
#include <CLI/CLI.hpp>

#include <cstdlib>
#include <iostream>

#include "app/cryptsum/GameHost.h"

int main(int argc, char** argv) {
    Korvane::Cryptsum::GameHost::Options options;
    CLI::App cli{"Cryptsum: answer the monsters' sums before they reach you."};
    cli.add_flag("--headless", options.headless, "Run the game loop without a window");
    cli.add_option("--frames", options.frames, "Stop after this many frames (0: run until quit)")
        ->check(CLI::NonNegativeNumber);
    cli.add_flag("--validate-data", options.validateData,
                 "Load every data asset, print every problem, exit non-zero on any");
    cli.add_option("--autoplay", options.autoplayLevel,
                   "With --headless: let the bot play this level (asset name or Adventure Id) "
                   "from the menu and print its result as one JSON line");
    cli.add_option("--digit-delay", options.digitDelay, "Autoplay: real seconds per typed digit")
        ->check(CLI::NonNegativeNumber);
    cli.add_option("--error-rate", options.errorRate,
                   "Autoplay: chance that a typed answer is wrong")
        ->check(CLI::Range(0.0, 1.0));
    cli.add_option("--seed", options.seed,
                   "Autoplay: seed of the game's draws, for a repeatable run");
    cli.add_option("--screenshot", options.screenshot, "Save the last frame drawn as a PNG file");
    cli.add_option("--data", options.dataDir, "The folder for saves and logs");
    cli.add_option("--settings", options.settingsFile, "The settings file to use");
    CLI11_PARSE(cli, argc, argv);
    return Korvane::Cryptsum::GameHost::Run(options);
}

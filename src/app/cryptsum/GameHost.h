#pragma once

#include <chrono>
#include <string>

namespace Korvane::Cryptsum {

// Assembles the game process: data folder, log, settings, the device services,
// the engine and its scenes, then the frame loop in a window or headless.
class GameHost {
  public:
    struct Options {
        bool headless = false;
        int frames = 0;
        bool validateData = false;
        std::string dataDir;
        std::string settingsFile;
        std::string screenshot;
        // Windowed runs: seconds from launch after which the window's picture is
        // saved to `screenshot` (when set) and the game ends; 0 = no limit.
        double afterSeconds = 0.0;
        std::string scene;  // the scene to open once the menu is up
        bool demo = false;  // the battle bot plays the first Adventure level
        std::chrono::steady_clock::time_point launch = std::chrono::steady_clock::now();
        std::string autoplayLevel;
        int autoplayEvent = 0;  // the event the bot joins and plays, when above 0
        std::string eventCode;  // the code it types to join
        double digitDelay = 0.4;
        double errorRate = 0.0;
        unsigned long long seed = 0;
        double survivalSeconds = 300.0;  // autoplay: play time before a Survival bot gives up
    };

    // Runs the game to its end; returns the process exit code.
    static int Run(const Options& options);
};

}  // namespace Korvane::Cryptsum

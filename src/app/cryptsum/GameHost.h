#pragma once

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
        std::string autoplayLevel;
        double digitDelay = 0.4;
        double errorRate = 0.0;
        unsigned long long seed = 0;
    };

    // Runs the game to its end; returns the process exit code.
    static int Run(const Options& options);
};

}  // namespace Korvane::Cryptsum

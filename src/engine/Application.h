#pragma once

#include <string>

namespace engine {

// The running application as game code sees it, backed by the current engine:
// a quit request for the platform's loop, the pause and focus state the
// platform reported, and descriptive facts the program sets at start-up.
class Application {
  public:
    // Asks the platform to end the program after the current frame.
    static void Quit();
    static bool isQuitRequested();
    static bool isPaused();
    static bool isFocused();

    static const std::string& version();
    static const std::string& platform();
    static const std::string& deviceModel();
    // Set by the program at start-up.
    static void SetInfo(std::string version, std::string platform, std::string deviceModel);

    // The frames a second the window's loop keeps to while something moves on
    // screen. Every scene load sets it back to kDefaultFrameRate; a scene whose
    // motion is slow and only watched (the menu's march) may ask for fewer.
    // Input still wakes the loop at once, so taps and drags stay as quick.
    static constexpr int kDefaultFrameRate = 60;
    static inline int targetFrameRate = kDefaultFrameRate;
};

}  // namespace engine

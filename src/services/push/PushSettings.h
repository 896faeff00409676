#pragma once

#include <filesystem>

// The push client's settings: "pushPollSeconds" in the program's settings file
// (a number, seconds between two fetches of new messages), overridden by the
// CRYPTSUM_PUSH_POLL_SECONDS environment variable. A missing or unusable value
// keeps the default; the interval is never below a tenth of a second.
struct PushSettings {
    static constexpr double kDefaultPollSeconds = 60.0;
    static constexpr double kMinPollSeconds = 0.1;

    double pollSeconds = kDefaultPollSeconds;

    static PushSettings Load(const std::filesystem::path& settingsFile);
};

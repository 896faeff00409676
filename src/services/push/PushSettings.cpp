/*
 * Settles the poll interval in layers: the default, then the settings file, then the environment
 * variable. A layer replaces the value only if its own passes Usable; a refused one is logged and
 * the earlier value stays.
 */
#include "services/push/PushSettings.h"

#include <spdlog/spdlog.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

namespace {

bool Usable(double seconds) {
    // NaN fails these comparisons, and the upper bound keeps out infinity.
    return seconds >= PushSettings::kMinPollSeconds && seconds < 1e7;
}

}  // namespace

PushSettings PushSettings::Load(const std::filesystem::path& settingsFile) {
    PushSettings settings;
    if (std::ifstream in(settingsFile); in) {
        std::stringstream text;
        text << in.rdbuf();
        // With exceptions off, malformed text gives a discarded value, which is not an object, so
        // the default stays.
        const nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
        if (doc.is_object()) {
            if (auto it = doc.find("pushPollSeconds"); it != doc.end()) {
                if (it->is_number() && Usable(it->get<double>()))
                    settings.pollSeconds = it->get<double>();
                else
                    spdlog::warn(
                        "settings: pushPollSeconds must be a number of seconds of at "
                        "least {}; keeping {}",
                        kMinPollSeconds, settings.pollSeconds);
            }
        }
    }
    if (const char* env = std::getenv("CRYPTSUM_PUSH_POLL_SECONDS"); env && *env) {
        char* end = nullptr;
        const double seconds = std::strtod(env, &end);
        // The whole text must be a number: "5s" stops at the s and is refused.
        if (end && *end == '\0' && Usable(seconds))
            settings.pollSeconds = seconds;
        else
            spdlog::warn("CRYPTSUM_PUSH_POLL_SECONDS must be a number of seconds of at least {}",
                         kMinPollSeconds);
    }
    return settings;
}

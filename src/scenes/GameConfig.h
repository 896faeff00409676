#pragma once

#include <memory>
#include <string>

namespace engine {
class AudioMixer;
}
class AudioCatalog;

namespace Korvane::Cryptsum {

// What the program tells the scenes about this run: where the game server is,
// the app account, and the application's facts. Filled from the settings.
struct GameConfig {
    std::string baseAPIURL;
    std::string appUsername;
    std::string appPassword;
    std::string webHost;
    int requestTimeout = 30;
    std::string applicationVersion = "0.1.0";
    // The mixer every sound goes through (the settings menu changes its volumes)
    // and the catalogue of sounds and music; no audio manager without it.
    std::shared_ptr<engine::AudioMixer> mixer;
    std::shared_ptr<const AudioCatalog> audioCatalog;
    // The text the menu's share button hands out: the invitation with the store
    // link, from the "shareMessage" setting when it is given; empty shares the
    // button's fallback text.
    std::string shareMessage = kDefaultShareMessage;

    static constexpr const char* kDefaultShareMessage =
        "Play Cryptsum on Google Play: https://play.google.com/store/apps/developer?id=Korvane";
};

}  // namespace Korvane::Cryptsum

#pragma once

// Boots the whole game in a harness with no server at all: every scene
// registered against an address that answers nothing, the first scene loaded,
// and every request refused at once on the main loop (no thread, no network),
// so that what the game draws is the same on every run. Header-only, for the
// tools and tests that link the scenes.

#include <memory>

#include "engine/Object.h"
#include "framework/web/ScriptedTransport.h"
#include "framework/web/WebController.h"
#include "scenes/GameConfig.h"
#include "scenes/Scenes.h"
#include "support/SceneHarness.h"

namespace engine::testing {

inline void BootWithoutServer(SceneHarness& harness) {
    Korvane::Cryptsum::GameConfig config;
    config.baseAPIURL = "http://preview.invalid/api?v=1";
    config.appUsername = "preview";
    config.appPassword = "preview";
    Korvane::Cryptsum::Scenes::RegisterAll(config);
    harness.Load(Korvane::Cryptsum::Scenes::kFirstScene);
    auto transport = std::make_shared<Korvane::Selvo::ScriptedTransport>();
    transport->responder = [](const Korvane::Selvo::HttpRequestSpec&) {
        return Korvane::Selvo::ScriptedTransport::ConnectionError("Connection refused");
    };
    FindObjectOfType<Korvane::Selvo::WebController>()->transport = transport;
}

}  // namespace engine::testing

#pragma once

// The whole game against its embedded server, for end-to-end scene tests: a
// fresh folder with the server's database, the game's preferences in memory,
// every scene registered with the server's address and account, and the first
// scene loaded in a headless engine. Header-only, since only tests that link the
// scenes and the server use it; the folder is removed at the end.

#include <gtest/gtest.h>
#include <sodium.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "content/AssetPaths.h"
#include "content/GameData.h"
#include "framework/api/APIController.h"
#include "framework/core/PlayerController.h"
#include "records/AppController.h"
#include "scenes/GameConfig.h"
#include "scenes/Scenes.h"
#include "server/EmbeddedServer.h"
#include "support/SceneHarness.h"

namespace engine::testing {

class EmbeddedGame {
  public:
    // `name` names the folder and the app account.
    explicit EmbeddedGame(std::string name)
        : name_(std::move(name)),
          folder_(std::filesystem::temp_directory_path() /
                  ("cryptsum-" + name_ + "-" + std::to_string(::getpid()))) {}
    ~EmbeddedGame() {
        harness_.reset();
        Korvane::Selvo::APIController::ResetClassState();
        Korvane::Cryptsum::AppController::ResetClassState();
        server.Stop();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    EmbeddedGame(const EmbeddedGame&) = delete;
    EmbeddedGame& operator=(const EmbeddedGame&) = delete;

    // Starts the server and the game up to its first scene (no tutorial).
    ::testing::AssertionResult Start() {
        if (sodium_init() < 0) return ::testing::AssertionFailure() << "libsodium did not start";
        std::filesystem::remove_all(folder_);
        const std::string password = name_ + "-password-1";
        const auto started = server.Start((folder_ / "server.sqlite3").string(), name_, password);
        if (!started.ok) return ::testing::AssertionFailure() << started.error;
        using namespace Korvane::Cryptsum;
        if (!GameData::Shared() && !GameData::LoadShared(AssetPaths::AssetsDirectory()))
            return ::testing::AssertionFailure() << "the data assets did not load";
        Korvane::Selvo::PlayerController::UseMemoryStores();
        Korvane::Selvo::PlayerController::Set("GamesPlayed", std::int32_t{100});
        Korvane::Selvo::APIController::ResetClassState();
        AppController::ResetClassState();
        harness_ = std::make_unique<SceneHarness>();
        GameConfig config;
        config.baseAPIURL = server.ApiBaseUrl();
        config.appUsername = name_;
        config.appPassword = password;
        config.requestTimeout = 10;
        Scenes::RegisterAll(config);
        harness_->Load(Scenes::kFirstScene);
        return ::testing::AssertionSuccess();
    }

    SceneHarness& harness() { return *harness_; }
    const std::filesystem::path& folder() const { return folder_; }

    Korvane::Cryptsum::Server::EmbeddedServer server;

  private:
    std::string name_;
    std::filesystem::path folder_;
    std::unique_ptr<SceneHarness> harness_;
};

}  // namespace engine::testing

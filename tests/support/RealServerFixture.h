#pragma once

// Tests of the game's server client against the real game server library on a
// loopback port, with its SQLite file in a temporary folder of the test. Frames
// are stepped with real sleeps so that libcurl's exchanges and real-time waits
// progress. Header-only: only the tests that link the server library use it.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/PreferenceStore.h"
#include "framework/api/APIController.h"
#include "framework/core/PlayerController.h"
#include "framework/web/CurlTransport.h"
#include "framework/web/WebController.h"
#include "framework/web/WebForm.h"
#include "server/EmbeddedServer.h"
#include "server/GameServer.h"
#include "server/ServerSettings.h"

namespace engine::testing {

// The libcurl transport, keeping the query of every request it sends.
class CountingTransport final : public Korvane::Selvo::HttpTransport {
  public:
    Handle Submit(Korvane::Selvo::HttpRequestSpec request) override {
        {
            std::lock_guard lock(mutex);
            queries.push_back(
                Korvane::Selvo::WebForm::Parse(request.url.substr(request.url.find('?') + 1)));
        }
        return curl.Submit(std::move(request));
    }
    std::optional<Korvane::Selvo::HttpResult> Poll(Handle handle) override {
        return curl.Poll(handle);
    }
    void Cancel(Handle handle) override { curl.Cancel(handle); }

    // Requests with this task (and this Name, when given).
    size_t Count(const std::string& task, const std::string& name = "") {
        std::lock_guard lock(mutex);
        size_t n = 0;
        for (const auto& query : queries)
            n += query.Get("task") == task && (name.empty() || query.Get("Name") == name);
        return n;
    }

    Korvane::Selvo::CurlTransport curl;
    std::mutex mutex;
    std::vector<Korvane::Selvo::WebForm> queries;
};

class RealServerFixture : public ::testing::Test {
  protected:
    static constexpr const char* kAccount = "cryptsum-test";
    static constexpr const char* kAccountPassword = "test-account-password";

    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("cryptsum-real-server-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        Korvane::Selvo::PlayerController::UseStores(prefs, secrets);
        ResetClassState();
    }
    void TearDown() override {
        // Objects and the transport first, so that no kept-alive connection
        // holds the server's stop up.
        engine.reset();
        transport.reset();
        if (server) server->Stop();
        Korvane::Selvo::PlayerController::UseMemoryStores();
        ResetClassState();
        std::filesystem::remove_all(dir);
    }
    // The class-wide state of the controllers under test, back to launch state.
    virtual void ResetClassState() { Korvane::Selvo::APIController::ResetClassState(); }

    // Serves a database file of this test; port 0 picks a free one.
    void StartServer(int port = 0, const std::string& dbName = "server.db",
                     std::int64_t sessionExpiry = 3600) {
        Korvane::Cryptsum::Server::ServerSettings settings;
        settings.port = port;
        settings.databasePath = (dir / dbName).string();
        settings.sessionExpirySeconds = sessionExpiry;
        settings.threads = 2;
        ASSERT_EQ(Korvane::Cryptsum::Server::EmbeddedServer::ProvisionAccount(
                      settings.databasePath, kAccount, kAccountPassword),
                  "");
        server = std::make_unique<Korvane::Cryptsum::Server::GameServer>(settings);
        ASSERT_EQ(server->Start(), "");
        this->port = server->Port();
    }
    std::string ApiUrl() const { return "http://127.0.0.1:" + std::to_string(port) + "/api?v=1"; }

    // The issuer and the API client on one object, as the first scene makes
    // them; their Start runs on the next frame.
    GameObject* LaunchControllers() {
        GameObject* controllers = GameObject::Create("Controllers");
        web = controllers->AddComponent<Korvane::Selvo::WebController>();
        web->transport = transport;
        web->requestTimeout = 10;
        api = controllers->AddComponent<Korvane::Selvo::APIController>();
        api->AppUsername = kAccount;
        api->AppPassword = kAccountPassword;
        api->baseAPIURL = ApiUrl();
        return controllers;
    }

    // Steps frames in real time until the condition holds or the time runs out.
    template <class Condition>
    bool StepUntil(Condition condition, double seconds = 10.0) {
        auto last = std::chrono::steady_clock::now();
        const auto end = last + std::chrono::duration<double>(seconds);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
            auto now = std::chrono::steady_clock::now();
            engine->Step(std::chrono::duration<double>(now - last).count());
            last = now;
        }
        return true;
    }
    void StepFor(double seconds) {
        StepUntil([] { return false; }, seconds);
    }

    std::filesystem::path dir;
    int port = 0;
    std::unique_ptr<Korvane::Cryptsum::Server::GameServer> server;
    MemoryPreferenceStore prefs;
    MemoryCredentialStore secrets;
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    std::shared_ptr<CountingTransport> transport = std::make_shared<CountingTransport>();
    Korvane::Selvo::WebController* web = nullptr;
    Korvane::Selvo::APIController* api = nullptr;
};

}  // namespace engine::testing

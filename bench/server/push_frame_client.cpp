// Linked into a second build of the battle frame bench (BattleFrameBench.cpp,
// unchanged; its main is wrapped at link time): around the bench's main, a game
// server runs in the process on a
// loopback port, as the embedded server does in the game, with a push client
// polling it on its own thread and a sender that posts a message to "all" at
// a set pace. The frame timings then show what the push client costs the main
// loop. Environment: CRYPTSUM_BENCH_PUSH_POLL (seconds between fetches,
// default 60, the game's), CRYPTSUM_BENCH_PUSH_SEND (seconds between messages,
// default 1), CRYPTSUM_BENCH_NO_PUSH (set: no server and no client, the same
// program as the plain bench).
#include <sodium.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "server/EmbeddedServer.h"
#include "server/GameServer.h"
#include "server/ServerSettings.h"
#include "server/push/PushService.h"
#include "server/tasks/TaskDispatcher.h"
#include "services/push/ServerPushClient.h"

namespace {

double Setting(const char* name, double fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::atof(text) : fallback;
}

class PushRunning {
  public:
    PushRunning() {
        if (std::getenv("CRYPTSUM_BENCH_NO_PUSH") || sodium_init() < 0) return;
        spdlog::set_level(spdlog::level::warn);  // no line per message while timing
        using namespace Korvane::Cryptsum::Server;
        dir_ = std::filesystem::temp_directory_path() /
               ("cryptsum-push-frame-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        ServerSettings settings;
        settings.port = 0;
        settings.databasePath = (dir_ / "server.db").string();
        settings.threads = 2;
        settings.rateLimitPerMinute = 0;
        if (!EmbeddedServer::ProvisionAccount(settings.databasePath, "bench", kPassword).empty())
            return;
        server_ = std::make_unique<GameServer>(settings);
        if (!server_->Start().empty()) return;

        ServerPushClient::Options options;
        options.baseAPIURL = "http://127.0.0.1:" + std::to_string(server_->Port()) + "/api?v=1";
        options.appUsername = "bench";
        options.appPassword = kPassword;
        options.pollSeconds = Setting("CRYPTSUM_BENCH_PUSH_POLL", 60.0);
        client_ = std::make_shared<ServerPushClient>(options);
        client_->SetMessageReceived([this](const PushMessage&) { ++received_; });
        client_->CheckAndFixDependencies(nullptr);
        client_->GetToken(nullptr);
        client_->SubscribeToTopic("all");
        const double pace = Setting("CRYPTSUM_BENCH_PUSH_SEND", 1.0);
        sender_ = std::thread([this, pace] {
            while (!stop_) {
                std::this_thread::sleep_for(std::chrono::duration<double>(pace));
                server_->Dispatcher().Push().Send("all", "Bench", "a message");
                ++sent_;
            }
        });
        std::fprintf(stderr, "push client running: poll every %.2f s, a message every %.2f s\n",
                     options.pollSeconds, pace);
    }
    ~PushRunning() {
        stop_ = true;
        if (sender_.joinable()) sender_.join();
        const std::uint64_t fetches = client_ ? client_->fetches() : 0;
        client_.reset();
        if (server_) server_->Stop();
        if (server_)
            std::fprintf(stderr, "push: %llu fetch(es), %d message(s) sent, %d received\n",
                         static_cast<unsigned long long>(fetches), sent_.load(), received_.load());
        std::error_code ignored;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
    }

  private:
    static constexpr const char* kPassword = "bench-push-password";
    std::filesystem::path dir_;
    std::unique_ptr<Korvane::Cryptsum::Server::GameServer> server_;
    std::shared_ptr<ServerPushClient> client_;
    std::thread sender_;
    std::atomic<bool> stop_{false};
    std::atomic<int> sent_{0};
    std::atomic<int> received_{0};
};

}  // namespace

// The bench's own main, run with the push client around it (the linker's
// --wrap=main: by then every static object of the server is initialised).
extern "C" int __real_main(int argc, char** argv);
extern "C" int __wrap_main(int argc, char** argv) {
    PushRunning running;
    return __real_main(argc, argv);
}

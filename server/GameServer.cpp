#include "server/GameServer.h"

#include <spdlog/spdlog.h>

#include <chrono>

#include "server/http/ApiHandler.h"
#include "server/http/HttpServer.h"
#include "server/security/Secrets.h"
#include "server/storage/Storage.h"
#include "server/tasks/Clock.h"
#include "server/tasks/TaskDispatcher.h"
#include "server/web/EventsPage.h"

namespace Korvane::Cryptsum::Server {

GameServer::GameServer(ServerSettings settings, std::shared_ptr<spdlog::logger> logger,
                       std::shared_ptr<const Clock> clock)
    : settings_(std::move(settings)),
      logger_(logger != nullptr ? std::move(logger) : spdlog::default_logger()),
      clock_(clock != nullptr ? std::move(clock) : std::make_shared<SystemClock>()) {}

GameServer::~GameServer() {
    Stop();
}

std::string GameServer::Open() {
    if (storage_ != nullptr) return {};
    if (!Secrets::Init()) return "the cryptography library cannot be initialised";
    if (std::string problem = settings_.Validate(); !problem.empty()) return problem;
    std::string error;
    storage_ = OpenStorage(settings_, true, error);
    if (storage_ == nullptr) return error;
    dispatcher_ = std::make_unique<TaskDispatcher>(*storage_, settings_, *clock_, logger_);
    page_ = std::make_unique<EventsPage>(dispatcher_->Events(), dispatcher_->Records(), *clock_,
                                         settings_.recordLimitMax);
    return {};
}

std::string GameServer::Start() {
    if (running_) return {};
    if (std::string error = Open(); !error.empty()) return error;

    if (std::string error = storage_->BeginServing(settings_); !error.empty()) return error;
    api_ = std::make_unique<ApiHandler>(*dispatcher_, *page_, settings_, logger_);
    http_ = std::make_unique<HttpServer>(*api_, settings_, logger_);
    if (std::string error = http_->Listen(settings_.address, settings_.port); !error.empty()) {
        storage_->EndServing();
        return error;
    }
    port_ = http_->Port();
    if (settings_.eventsHost.empty()) {
        // The page is served here. A wildcard listen address is no address a
        // browser can open: this machine's loopback stands in for it (a
        // public server sets --events-host to its public name).
        std::string host = settings_.address;
        if (host == "0.0.0.0" || host.empty()) host = "127.0.0.1";
        if (host == "::") host = "::1";
        if (host.find(':') != std::string::npos) host = "[" + host + "]";
        settings_.eventsHost = "http://" + host + ":" + std::to_string(port_);
    }
    http_->Start();
    running_ = true;
    logger_->info("serving on http://{}:{}/api?v=1 from {}", settings_.address, port_,
                  storage_->Describe());
    return {};
}

void GameServer::Stop() {
    // Dropping the front, not only stopping it, closes every connection still
    // open: a kept-alive client must be refused at once, not left waiting on a
    // socket nobody reads.
    if (http_ != nullptr) http_->Stop();
    http_.reset();
    if (storage_ != nullptr) storage_->EndServing();
    if (running_) {
        const std::string summary = storage_->Summary();
        logger_->info("stopped{}{}", summary.empty() ? "" : "; ", summary);
    }
    running_ = false;
}

}  // namespace Korvane::Cryptsum::Server

#include "server/GameServer.h"

#include <httplib.h>
#include <spdlog/spdlog.h>

#include <chrono>

#include "server/http/ApiHandler.h"
#include "server/security/Secrets.h"
#include "server/storage/Database.h"
#include "server/tasks/Clock.h"
#include "server/tasks/TaskDispatcher.h"
#include "server/web/EventsPage.h"

namespace Korvane::Cryptsum::Server {

namespace {

// Requests served on one kept-alive connection before it is closed; the
// bound lets waiting connections have a worker thread now and then when
// there are more connections than threads.
constexpr std::size_t kKeepAliveRequests = 100;

}  // namespace

GameServer::GameServer(ServerSettings settings, std::shared_ptr<spdlog::logger> logger,
                       std::shared_ptr<const Clock> clock)
    : settings_(std::move(settings)),
      logger_(logger != nullptr ? std::move(logger) : spdlog::default_logger()),
      clock_(clock != nullptr ? std::move(clock) : std::make_shared<SystemClock>()) {}

GameServer::~GameServer() {
    Stop();
}

std::string GameServer::Open() {
    if (db_ != nullptr) return {};
    if (!Secrets::Init()) return "the cryptography library cannot be initialised";
    if (std::string problem = settings_.Validate(); !problem.empty()) return problem;
    std::string error;
    db_ = Database::Open(settings_.databasePath, settings_.threads, error);
    if (db_ == nullptr) return error;
    dispatcher_ = std::make_unique<TaskDispatcher>(*db_, settings_, *clock_, logger_);
    page_ = std::make_unique<EventsPage>(dispatcher_->Events(), dispatcher_->Records(), *clock_,
                                         settings_.recordLimitMax);
    return {};
}

std::string GameServer::Start() {
    if (running_) return {};
    if (std::string error = Open(); !error.empty()) return error;

    http_ = std::make_unique<httplib::Server>();
    const int threads = settings_.threads;
    http_->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    api_ = std::make_unique<ApiHandler>(*dispatcher_, *page_, settings_, logger_);
    api_->Register(*http_);
    // Answers go out as several writes; without this, small answers wait for
    // the client's delayed acknowledgement.
    http_->set_tcp_nodelay(true);
    // The library's default closes a kept-alive connection after 5 requests,
    // so a busy client paid a new TCP handshake every fifth request. Idle
    // connections still close after the library's keep-alive timeout.
    http_->set_keep_alive_max_count(kKeepAliveRequests);
    http_->set_logger(
        [logger = logger_](const httplib::Request& req, const httplib::Response& res) {
            // The path only: the query string carries credentials.
            logger->debug("{} {} {}", req.method, req.path, res.status);
        });

    if (settings_.port == 0) {
        port_ = http_->bind_to_any_port(settings_.address);
        if (port_ <= 0) {
            return "cannot bind a port on " + settings_.address;
        }
    } else {
        if (!http_->bind_to_port(settings_.address, settings_.port))
            return "cannot bind " + settings_.address + ":" + std::to_string(settings_.port);
        port_ = settings_.port;
    }
    if (settings_.eventsHost.empty())
        settings_.eventsHost = "http://" + settings_.address + ":" + std::to_string(port_);

    thread_ = std::thread([this] { http_->listen_after_bind(); });
    for (int i = 0; i < 2000 && !http_->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    running_ = true;
    logger_->info("serving on http://{}:{}/api?v=1", settings_.address, port_);
    return {};
}

void GameServer::Stop() {
    if (http_ != nullptr) http_->stop();
    if (thread_.joinable()) thread_.join();
    if (running_) logger_->info("stopped");
    running_ = false;
}

}  // namespace Korvane::Cryptsum::Server

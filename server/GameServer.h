#pragma once

#include <memory>
#include <string>

#include <spdlog/logger.h>

#include "server/ServerSettings.h"

namespace Korvane::Cryptsum::Server {

class Storage;
class Clock;
class TaskDispatcher;
class EventsPage;
class ApiHandler;
class HttpServer;

/// The whole game server in one object: the database, the services and the
/// HTTP listener on a background thread pool. Used by the command line and by
/// the embedded server; failures come back as error texts.
class GameServer {
  public:
    /// `logger` receives every log line; null uses spdlog's default logger.
    /// `clock` tells the services the time; null is the system clock.
    explicit GameServer(ServerSettings settings, std::shared_ptr<spdlog::logger> logger = nullptr,
                        std::shared_ptr<const Clock> clock = nullptr);
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    /// Opens the database and applies the migrations. Empty on success.
    std::string Open();
    /// Opens when needed, binds the address and starts serving. Empty on
    /// success; Port() then tells the port in use.
    std::string Start();
    /// Stops serving and waits for the worker threads. Safe to call twice.
    void Stop();
    bool IsRunning() const { return running_; }
    int Port() const { return port_; }

    const ServerSettings& Settings() const { return settings_; }
    /// The services; valid after Open().
    TaskDispatcher& Dispatcher() { return *dispatcher_; }
    /// The database; valid after Open().
    Storage& Store() { return *storage_; }

  private:
    ServerSettings settings_;
    std::shared_ptr<spdlog::logger> logger_;
    std::shared_ptr<const Clock> clock_;
    std::unique_ptr<Storage> storage_;
    std::unique_ptr<TaskDispatcher> dispatcher_;
    std::unique_ptr<EventsPage> page_;
    std::unique_ptr<ApiHandler> api_;
    std::unique_ptr<HttpServer> http_;
    bool running_ = false;
    int port_ = 0;
};

}  // namespace Korvane::Cryptsum::Server

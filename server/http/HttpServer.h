#pragma once

#include <memory>
#include <string>

#include <spdlog/logger.h>

#include "server/ServerSettings.h"

namespace Korvane::Cryptsum::Server {

class ApiHandler;

/// The network side: an event-driven HTTP/1.1 listener on a few threads that
/// never block. Each connection has deadlines (headers, body, idle
/// keep-alive) and limits (header bytes and lines, body bytes for every
/// transfer encoding); pipelined requests are answered in order; the work of
/// a request runs on a bounded pool, and a full pool answers 503 at once.
/// Range requests are not supported: every answer is whole.
class HttpServer {
  public:
    HttpServer(ApiHandler& api, const ServerSettings& settings,
               std::shared_ptr<spdlog::logger> logger);
    ~HttpServer();  // stops
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    /// Binds and listens (`port` 0: a free port). Empty on success.
    std::string Listen(const std::string& address, int port);
    int Port() const;
    /// Starts the network threads and the work pool.
    void Start();
    /// Closes the listener and every connection and joins the threads.
    void Stop();

    /// The state the connections share; defined where they are.
    class Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace Korvane::Cryptsum::Server

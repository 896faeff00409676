#pragma once

#include <memory>
#include <string>

#include <spdlog/logger.h>

namespace Korvane::Cryptsum::Server {

class GameServer;

/// The game server run inside the game: loopback only, a free port, the
/// database file where the game keeps its data, and the game's app account
/// provisioned on first run. Failures come back as error texts.
class EmbeddedServer {
  public:
    struct StartResult {
        bool ok = false;
        int port = 0;       // the loopback port, when ok
        std::string error;  // why it failed, when not ok
    };

    EmbeddedServer();
    ~EmbeddedServer();  // stops the server
    EmbeddedServer(const EmbeddedServer&) = delete;
    EmbeddedServer& operator=(const EmbeddedServer&) = delete;

    /// Opens (or creates, with its folder) the database at `dbPath`, makes sure the app account
    /// `accountName` exists with `accountPassword` (at least 8 bytes), and
    /// serves on 127.0.0.1 at a free port. `logger` null: spdlog's default.
    StartResult Start(const std::string& dbPath, const std::string& accountName,
                      const std::string& accountPassword,
                      std::shared_ptr<spdlog::logger> logger = nullptr);
    void Stop();
    bool IsRunning() const;
    int Port() const;
    /// "http://127.0.0.1:PORT/api?v=1", the base the game appends "&task=..." to.
    std::string ApiBaseUrl() const;

    /// Creates the account in the database when absent, or replaces its
    /// password when it differs. Empty on success.
    static std::string ProvisionAccount(const std::string& dbPath, const std::string& accountName,
                                        const std::string& accountPassword);

  private:
    std::unique_ptr<GameServer> server_;
};

}  // namespace Korvane::Cryptsum::Server

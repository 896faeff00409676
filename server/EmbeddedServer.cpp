#include "server/EmbeddedServer.h"

#include <filesystem>
#include <system_error>

#include "server/GameServer.h"
#include "server/security/Secrets.h"
#include "server/tasks/TaskDispatcher.h"

namespace Korvane::Cryptsum::Server {

namespace {

ServerSettings EmbeddedSettings(const std::string& dbPath) {
    ServerSettings settings;
    settings.address = "127.0.0.1";
    settings.port = 0;
    settings.databasePath = dbPath;
    settings.threads = 4;
    // A new player has no database yet; the game's own folder is the place.
    settings.createDatabase = true;
    return settings;
}

// The game makes its embedded server's password as 48 random hexadecimal
// digits (192 bits): Secrets::CostFor gives it the light hash, which keeps
// the game's start-up from claiming a large block of memory each time.

}  // namespace

EmbeddedServer::EmbeddedServer() = default;

EmbeddedServer::~EmbeddedServer() {
    Stop();
}

EmbeddedServer::StartResult EmbeddedServer::Start(const std::string& dbPath,
                                                  const std::string& accountName,
                                                  const std::string& accountPassword,
                                                  std::shared_ptr<spdlog::logger> logger) {
    Stop();
    // The data folder may not exist yet on a first run.
    const std::filesystem::path folder = std::filesystem::path(dbPath).parent_path();
    std::error_code ec;
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec) &&
        !std::filesystem::create_directories(folder, ec)) {
        return {false, 0, "cannot create the folder " + folder.string() + ": " + ec.message()};
    }
    auto server = std::make_unique<GameServer>(EmbeddedSettings(dbPath), std::move(logger));
    if (std::string error = server->Open(); !error.empty()) return {false, 0, error};
    if (std::string error = server->Dispatcher().Auth().ProvisionAccount(
            accountName, accountPassword, Secrets::CostFor(accountPassword));
        !error.empty()) {
        return {false, 0, error};
    }
    if (std::string error = server->Start(); !error.empty()) return {false, 0, error};
    server_ = std::move(server);
    return {true, server_->Port(), {}};
}

void EmbeddedServer::Stop() {
    if (server_ != nullptr) server_->Stop();
    server_.reset();
}

bool EmbeddedServer::IsRunning() const {
    return server_ != nullptr && server_->IsRunning();
}

int EmbeddedServer::Port() const {
    return server_ != nullptr ? server_->Port() : 0;
}

std::string EmbeddedServer::ApiBaseUrl() const {
    return "http://127.0.0.1:" + std::to_string(Port()) + "/api?v=1";
}

std::string EmbeddedServer::ProvisionAccount(const std::string& dbPath,
                                             const std::string& accountName,
                                             const std::string& accountPassword) {
    ServerSettings settings = EmbeddedSettings(dbPath);
    settings.threads = 1;
    GameServer server(settings);
    if (std::string error = server.Open(); !error.empty()) return error;
    return server.Dispatcher().Auth().ProvisionAccount(accountName, accountPassword,
                                                       Secrets::CostFor(accountPassword));
}

}  // namespace Korvane::Cryptsum::Server

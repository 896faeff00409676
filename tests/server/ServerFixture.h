#pragma once

#include <httplib.h>

#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <spdlog/logger.h>
#include <nlohmann/json.hpp>

#include "server/GameServer.h"
#include "server/ServerSettings.h"
#include "server/tasks/Clock.h"

namespace Korvane::Cryptsum::Server::Testing {

/// One decoded API answer.
struct Answer {
    int status = 0;
    bool success = false;
    std::string error;
    nlohmann::json envelope;
    nlohmann::json payload;  // null when absent
    std::string setCookie;
};

/// A game client talking to the server over loopback: keeps the session
/// cookie like the game's HTTP client does and sends the app's form fields.
class TestClient {
  public:
    explicit TestClient(int port);

    /// POSTs to "/api?v=1" + `query` (query starts with "&") with the base form
    /// fields plus `form`.
    Answer Call(const std::string& query, const std::string& form = "");
    /// POSTs a raw body with the given content type.
    Answer Raw(const std::string& query, const std::string& body, const std::string& type);

    /// Keeps one connection for every call, as the game's client does,
    /// instead of one a call.
    void KeepAlive() { http_.set_keep_alive(true); }
    /// Authorize with the test app account and the given app user.
    Answer Authorize(const std::string& appUser = "", const std::string& passcode = "");
    /// Authorize, then CreateAppUser; keeps the new name and passcode.
    void NewUser();

    std::string username;
    std::string passcode;
    std::string cookie;  // "CryptsumSession=..."

  private:
    Answer Decode(const httplib::Result& result);
    httplib::Client http_;
};

/// A real server on a free loopback port, an app account "game", a captured
/// log and a clock the test steps (`clock_->Advance(seconds)`) instead of
/// waiting. The database is a SQLite file in a fresh temporary folder, or,
/// when CRYPTSUM_SERVER_TEST_BACKEND is "postgres", a fresh database on a
/// PostgreSQL cluster that the test program starts once (the tests are
/// skipped when PostgreSQL's server programs are not installed).
class ServerFixture : public ::testing::Test {
  protected:
    static constexpr const char* kAccount = "game";
    static constexpr const char* kPassword = "correct horse battery";

    void SetUp() override;
    void TearDown() override;

    /// Restarts the server with changed settings on the same database.
    void Restart(const ServerSettings& settings);
    /// A second server on the same database (PostgreSQL only), with the
    /// fixture's settings, log and clock; already serving.
    std::unique_ptr<GameServer> StartAnother();
    /// True when the database is a SQLite file (not PostgreSQL).
    static bool OnSqlite();
    /// Runs one SQL statement on the test's database, its ?1, ?2, ... bound
    /// to `texts`, past the server; the first column of its first row, 0
    /// when it gives none. `maintenance`: on PostgreSQL, connected to the
    /// cluster's "postgres" database instead, for what a database cannot do
    /// to itself.
    std::int64_t Sql(const std::string& sql, const std::vector<std::string>& texts = {},
                     bool maintenance = false);
    /// Encodes a text as a URL query value.
    static std::string Encode(const std::string& text);
    std::string LogText() const { return log_.str(); }

    std::filesystem::path dir_;
    ServerSettings settings_;
    std::shared_ptr<SteppedClock> clock_ = std::make_shared<SteppedClock>();
    std::unique_ptr<GameServer> server_;
    int port_ = 0;

  private:
    void StartServer();
    std::ostringstream log_;
    std::shared_ptr<spdlog::logger> logger_;
};

}  // namespace Korvane::Cryptsum::Server::Testing

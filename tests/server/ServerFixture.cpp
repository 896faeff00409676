#include "ServerFixture.h"

#include <spdlog/sinks/ostream_sink.h>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <random>

#include <sqlite3.h>

#include "server/storage/Storage.h"
#include "support/PostgresCluster.h"
#ifdef CRYPTSUM_SERVER_POSTGRES
#include "server/storage/postgres/PgDatabase.h"
#endif

#include "server/security/Secrets.h"
#include "server/tasks/TaskDispatcher.h"

namespace Korvane::Cryptsum::Server::Testing {

TestClient::TestClient(int port) : http_("127.0.0.1", port) {
    http_.set_read_timeout(10, 0);
}

Answer TestClient::Decode(const httplib::Result& result) {
    Answer answer;
    if (!result) {
        ADD_FAILURE() << "no answer: " << httplib::to_string(result.error());
        return answer;
    }
    answer.status = result->status;
    answer.setCookie = result->get_header_value("Set-Cookie");
    if (!answer.setCookie.empty()) cookie = answer.setCookie.substr(0, answer.setCookie.find(';'));
    std::optional<std::string> text = Secrets::Base64Decode(result->body);
    if (!text) {
        ADD_FAILURE() << "answer is not Base64: " << result->body.substr(0, 200);
        return answer;
    }
    answer.envelope = nlohmann::json::parse(*text, nullptr, false);
    if (!answer.envelope.is_object()) {
        ADD_FAILURE() << "answer is not a JSON object: " << *text;
        return answer;
    }
    answer.success = answer.envelope.value("Success", false);
    answer.error = answer.envelope.value("Error", "");
    if (answer.envelope.contains("Payload")) answer.payload = answer.envelope["Payload"];
    return answer;
}

Answer TestClient::Raw(const std::string& query, const std::string& body, const std::string& type) {
    httplib::Headers headers;
    if (!cookie.empty()) headers.emplace("Cookie", cookie);
    return Decode(http_.Post(("/api?v=1" + query).c_str(), headers, body, type.c_str()));
}

Answer TestClient::Call(const std::string& query, const std::string& form) {
    std::string body = "version=1.0&device=TestDevice&interface=Linux";
    if (!form.empty()) body += "&" + form;
    return Raw(query, body, "application/x-www-form-urlencoded");
}

Answer TestClient::Authorize(const std::string& appUser, const std::string& code) {
    return Call("&task=Authorize&Username=game&Password=correct%20horse%20battery&AppUsername=" +
                appUser + "&AppPasscode=" + code + "&r=");
}

void TestClient::NewUser() {
    Answer auth = Authorize();
    ASSERT_TRUE(auth.success) << auth.error;
    Answer created = Call("&task=CreateAppUser");
    ASSERT_TRUE(created.success) << created.error;
    username = created.payload["Username"];
    passcode = created.payload["Passcode"];
}

namespace {

// The cluster of this test program, started at the first test that needs it,
// with a migrated database that every test's database is copied from.
struct SharedCluster {
    std::unique_ptr<engine::testing::PostgresCluster> cluster;
    std::string error;  // why there is none
    std::atomic<int> next{0};

    static SharedCluster& Get() {
        static SharedCluster shared;
        static std::once_flag started;
        std::call_once(started, [] { shared.Start(); });
        return shared;
    }

  private:
    void Start() {
        if (engine::testing::PostgresCluster::FindBinaries().empty()) return;
        cluster = std::make_unique<engine::testing::PostgresCluster>();
        error = cluster->Start();
        if (!error.empty()) return;
        const std::string url = cluster->CreateDatabase("cryptsum_template", error);
        if (!error.empty()) return;
        ServerSettings settings;
        settings.databasePath = url;
        settings.threads = 1;
        // Opening applies the migrations; closing leaves no connection to
        // the template.
        std::unique_ptr<Storage> storage = OpenStorage(settings, true, error);
    }
};

}  // namespace

bool ServerFixture::OnSqlite() {
    const char* backend = std::getenv("CRYPTSUM_SERVER_TEST_BACKEND");
    return backend == nullptr || std::string(backend) != "postgres";
}

void ServerFixture::SetUp() {
    std::random_device rd;
    dir_ = std::filesystem::temp_directory_path() /
           ("cryptsum-server-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir_);
    settings_.port = 0;
    settings_.databasePath = (dir_ / "server.db").string();
    if (!OnSqlite()) {
        SharedCluster& shared = SharedCluster::Get();
        if (!shared.cluster)
            GTEST_SKIP() << "PostgreSQL's server programs are not installed (no initdb and "
                            "pg_ctl in $CRYPTSUM_PG_BIN or /usr/lib/postgresql/N/bin)";
        ASSERT_EQ(shared.error, "");
        std::string error;
        settings_.databasePath = shared.cluster->CreateDatabase("t" + std::to_string(shared.next++),
                                                                error, "cryptsum_template");
        ASSERT_EQ(error, "");
    }
    settings_.rateLimitPerMinute = 0;
    settings_.threads = 4;
    settings_.createDatabase = true;
    auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(log_);
    logger_ = std::make_shared<spdlog::logger>("server-test", sink);
    logger_->set_level(spdlog::level::trace);
    StartServer();
    ASSERT_EQ(server_->Dispatcher().Auth().AddAccount(kAccount, kPassword), "");
}

void ServerFixture::StartServer() {
    server_ = std::make_unique<GameServer>(settings_, logger_, clock_);
    ASSERT_EQ(server_->Start(), "");
    port_ = server_->Port();
    ASSERT_GT(port_, 0);
}

void ServerFixture::Restart(const ServerSettings& settings) {
    server_->Stop();
    settings_ = settings;
    settings_.port = 0;
    StartServer();
}

std::int64_t ServerFixture::Sql(const std::string& sql, const std::vector<std::string>& texts,
                                bool maintenance) {
    std::int64_t first = 0;
    if (OnSqlite()) {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(settings_.databasePath.c_str(), &db), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db);
        for (std::size_t i = 0; i < texts.size(); ++i)
            sqlite3_bind_text(st, static_cast<int>(i + 1), texts[i].c_str(), -1, SQLITE_TRANSIENT);
        const int rc = sqlite3_step(st);
        EXPECT_TRUE(rc == SQLITE_ROW || rc == SQLITE_DONE) << sqlite3_errmsg(db);
        if (rc == SQLITE_ROW) first = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        sqlite3_close(db);
        return first;
    }
#ifdef CRYPTSUM_SERVER_POSTGRES
    std::string pgSql = sql;
    for (std::size_t at = pgSql.find('?'); at != std::string::npos; at = pgSql.find('?', at))
        pgSql[at] = '$';
    std::string error;
    std::string url = settings_.databasePath;
    if (maintenance) url = url.substr(0, url.rfind('/') + 1) + "postgres";
    auto db = PgDatabase::Open(url, {1, false}, error);
    if (db == nullptr) {
        ADD_FAILURE() << error;
        return 0;
    }
    std::vector<PgValue> params(texts.begin(), texts.end());
    const PgStatus status = db->Run(PgIsolation::ReadCommitted, [&](PgTransaction& tx) {
        const PgResult rows = tx.Exec(pgSql, params);
        if (rows.Rows() > 0 && !rows.IsNull(0, 0)) first = rows.Int(0, 0);
    });
    EXPECT_TRUE(status.ok) << status.error;
#else
    ADD_FAILURE() << "built without PostgreSQL";
#endif
    return first;
}

std::unique_ptr<GameServer> ServerFixture::StartAnother() {
    ServerSettings settings = settings_;
    settings.port = 0;
    auto server = std::make_unique<GameServer>(settings, logger_, clock_);
    const std::string error = server->Start();
    EXPECT_EQ(error, "");
    if (!error.empty()) return nullptr;
    return server;
}

void ServerFixture::TearDown() {
    if (server_) server_->Stop();
    server_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

std::string ServerFixture::Encode(const std::string& text) {
    return httplib::detail::encode_query_param(text);
}

}  // namespace Korvane::Cryptsum::Server::Testing

#include "server/storage/postgres/PgDatabase.h"

#include <fmt/format.h>

#include <pqxx/pqxx>

#include <chrono>
#include <random>
#include <stdexcept>
#include <thread>
#include <unordered_map>

#include "server/storage/postgres/PgMigrations.h"
#include "server/storage/postgres/PgRecordRepository.h"

namespace Korvane::Cryptsum::Server {

// A connection of the pool with the names of the statements prepared on it.
class PgConnection {
  public:
    explicit PgConnection(const std::string& url) : connection(url) {}

    // The name a SQL text is prepared under on this connection, preparing it
    // on first use.
    const std::string& Prepared(std::string_view sql) {
        auto found = prepared.find(std::string(sql));
        if (found != prepared.end()) return found->second;
        std::string name = "s" + std::to_string(prepared.size() + 1);
        connection.prepare(name, std::string(sql));
        return prepared.emplace(std::string(sql), std::move(name)).first->second;
    }

    pqxx::connection connection;
    std::unordered_map<std::string, std::string> prepared;
};

}  // namespace Korvane::Cryptsum::Server

// Lets a list of PgValue go to a prepared statement as its parameters, NULLs
// included. They travel in text form, which ends at a NUL byte; Exec refuses
// such texts before they get here.
template <>
struct pqxx::string_traits<Korvane::Cryptsum::Server::PgValue> {
    using Value = Korvane::Cryptsum::Server::PgValue;
    static constexpr const char* name() noexcept { return "PgValue"; }
    static constexpr bool has_null() noexcept { return true; }
    static bool is_null(const Value& value) { return value.IsNull(); }
    static Value null() { return Value(nullptr); }
    static void from_string(const char text[], Value& value) { value = Value(text); }
    static std::string to_string(const Value& value) { return value.Text(); }
};

namespace Korvane::Cryptsum::Server {

namespace {

// The key of the advisory lock that migrations run under; any fixed number
// that nothing else in the database locks with.
constexpr std::int64_t kMigrationLock = 0x43727970'74730001;

// A short random pause before a transaction runs again, growing with each
// try, so that the transactions that collided do not collide again in step.
void PauseBeforeRetry(int attempt) {
    thread_local std::minstd_rand random{std::random_device{}()};
    const int ceilingMicros = std::min(200 << std::min(attempt, 8), 50'000);
    std::uniform_int_distribution<int> micros(ceilingMicros / 4, ceilingMicros);
    std::this_thread::sleep_for(std::chrono::microseconds(micros(random)));
}

// After a serialization failure or a deadlock: the database undid this try
// so that a concurrent transaction could finish, and this one may succeed
// when it runs again on a fresh snapshot. False when the tries are used up.
bool Retry(PgStatus& status, const char* sqlState, const char* what, int attempt, int maxAttempts) {
    status.sqlState = sqlState;
    if (attempt >= maxAttempts) {
        status.error =
            fmt::format("the transaction lost to concurrent ones {} times: {}", attempt, what);
        return false;
    }
    PauseBeforeRetry(attempt);
    return true;
}

// Parameters travel in text form, which ends at a NUL byte: such a text is
// refused rather than stored cut short.
void RefuseNul(const std::vector<PgValue>& params) {
    for (const PgValue& param : params)
        if (!param.IsNull() && param.Text().find('\0') != std::string::npos)
            throw std::invalid_argument(
                "a text parameter holds a NUL byte, which the database cannot store");
}

// Settings of every new connection.
void Configure(PgConnection& connection) {
    // Notices ("already exists, skipping" and the like) are not errors and
    // would only go to the standard error output.
    pqxx::nontransaction setup(connection.connection);
    setup.exec("SET client_min_messages TO warning");
    // Every statement is prepared and bound by parameter, and each reads a
    // few rows through an index whatever its values: the one generic plan,
    // made once per connection, serves them all. Left to choose, the database
    // plans some statements afresh on every call (a board read: 0.2 ms of
    // planning for 0.1-0.5 ms of work).
    setup.exec("SET plan_cache_mode TO force_generic_plan");
    // A request's statement never gains from helper processes: a generic plan
    // of a board read with a bound LIMIT chose them (a Gather over a parallel
    // scan) and took 30 ms where one process takes 0.5 ms.
    setup.exec("SET max_parallel_workers_per_gather TO 0");
    // The record writer's group statement, a function of this connection's.
    setup.exec(PgRecordRepository::SessionSetupSql());
    setup.commit();
}

}  // namespace

PgValue::PgValue(const std::vector<unsigned char>& bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text = "\\x";
    text.reserve(2 + 2 * bytes.size());
    for (unsigned char byte : bytes) {
        text.push_back(kHex[byte >> 4]);
        text.push_back(kHex[byte & 15]);
    }
    text_ = std::move(text);
}

std::size_t PgResult::Rows() const {
    return result_->size();
}

std::int64_t PgResult::Affected() const {
    return static_cast<std::int64_t>(result_->affected_rows());
}

bool PgResult::IsNull(std::size_t row, int column) const {
    return (*result_)[static_cast<pqxx::result::size_type>(row)][column].is_null();
}

std::int64_t PgResult::Int(std::size_t row, int column) const {
    return (*result_)[static_cast<pqxx::result::size_type>(row)][column].as<std::int64_t>();
}

std::string PgResult::Text(std::size_t row, int column) const {
    const pqxx::field field = (*result_)[static_cast<pqxx::result::size_type>(row)][column];
    return std::string(field.c_str(), field.size());
}

std::vector<unsigned char> PgResult::Bytes(std::size_t row, int column) const {
    const pqxx::binarystring bytes((*result_)[static_cast<pqxx::result::size_type>(row)][column]);
    return std::vector<unsigned char>(bytes.data(), bytes.data() + bytes.size());
}

PgResult PgTransaction::Exec(std::string_view sql, std::initializer_list<PgValue> params) {
    return Exec(sql, std::vector<PgValue>(params));
}

PgResult PgTransaction::Exec(std::string_view sql, const std::vector<PgValue>& params) {
    RefuseNul(params);
    const std::string& name = connection_.Prepared(sql);
    return PgResult(std::make_shared<const pqxx::result>(
        tx_.exec_prepared(name, pqxx::prepare::make_dynamic_params(params))));
}

std::optional<PgResult> PgTransaction::ExecUnlessTaken(std::string_view sql,
                                                       std::initializer_list<PgValue> params) {
    return ExecUnlessTaken(sql, std::vector<PgValue>(params));
}

std::optional<PgResult> PgTransaction::ExecUnlessTaken(std::string_view sql,
                                                       const std::vector<PgValue>& params) {
    RefuseNul(params);
    const std::string& name = connection_.Prepared(sql);
    // A savepoint of the server's own: the statements are fixed texts.
    tx_.exec("SAVEPOINT cryptsum_unless_taken");
    try {
        auto result = std::make_shared<const pqxx::result>(
            tx_.exec_prepared(name, pqxx::prepare::make_dynamic_params(params)));
        tx_.exec("RELEASE SAVEPOINT cryptsum_unless_taken");
        return PgResult(std::move(result));
    } catch (const pqxx::unique_violation&) {
        tx_.exec("ROLLBACK TO SAVEPOINT cryptsum_unless_taken");
        return std::nullopt;
    }
}

void PgTransaction::ExecuteScript(const std::string& sql) {
    tx_.exec(sql);
}

PgDatabase::~PgDatabase() = default;

std::unique_ptr<PgDatabase> PgDatabase::Open(const std::string& url, const Options& options,
                                             std::string& error) {
    std::unique_ptr<PgDatabase> database(new PgDatabase());
    database->url_ = url;
    const int poolSize = std::max(1, options.poolSize);
    try {
        for (int i = 0; i < poolSize; ++i) {
            auto connection = std::make_unique<PgConnection>(url);
            Configure(*connection);
            database->idle_.push_back(connection.get());
            database->all_.push_back(std::move(connection));
        }
    } catch (const std::exception& e) {
        error = fmt::format("cannot connect to the database: {}", e.what());
        return nullptr;
    }
    if (options.migrate) {
        error = database->Migrate();
        if (!error.empty()) return nullptr;
    }
    return database;
}

PgConnection* PgDatabase::Acquire() {
    std::unique_lock lock(mutex_);
    available_.wait(lock, [this] { return !idle_.empty(); });
    PgConnection* connection = idle_.back();
    idle_.pop_back();
    return connection;
}

void PgDatabase::Release(PgConnection* connection) {
    {
        std::lock_guard lock(mutex_);
        idle_.push_back(connection);  // null: a slot whose next user connects anew
    }
    available_.notify_one();
}

PgStatus PgDatabase::Run(PgIsolation isolation, const std::function<void(PgTransaction&)>& body,
                         int maxAttempts) {
    struct Loan {
        PgDatabase* owner;
        PgConnection* connection;
        ~Loan() { owner->Release(connection); }
    } loan{this, Acquire()};

    PgStatus status;
    for (int attempt = 1;; ++attempt) {
        status.attempts = attempt;
        try {
            if (loan.connection == nullptr) loan.connection = Reconnect();
            PgConnection& connection = *loan.connection;
            switch (isolation) {
                case PgIsolation::ReadCommitted:
                    RunOnce<pqxx::transaction<pqxx::read_committed>>(connection, body);
                    break;
                case PgIsolation::RepeatableRead:
                    RunOnce<pqxx::transaction<pqxx::repeatable_read>>(connection, body);
                    break;
                case PgIsolation::Serializable:
                    RunOnce<pqxx::transaction<pqxx::serializable>>(connection, body);
                    break;
                case PgIsolation::SingleStatement:
                case PgIsolation::SingleWrite:
                    RunOnce<pqxx::nontransaction>(connection, body);
                    break;
            }
            status.ok = true;
            status.error.clear();
            status.sqlState.clear();
            return status;
        } catch (const pqxx::serialization_failure& e) {
            if (!Retry(status, "40001", e.what(), attempt, maxAttempts)) return status;
        } catch (const pqxx::deadlock_detected& e) {
            if (!Retry(status, "40P01", e.what(), attempt, maxAttempts)) return status;
        } catch (const pqxx::in_doubt_error& e) {
            // The connection broke during the commit: it may have happened.
            // Running the body again could apply it twice.
            status.error = fmt::format("the commit's outcome is unknown: {}", e.what());
            status.outcomeUnknown = true;
            Discard(loan.connection);
            return status;
        } catch (const pqxx::broken_connection& e) {
            if (isolation == PgIsolation::SingleWrite) {
                // The statement commits by itself: it may have.
                status.error = fmt::format("the statement's outcome is unknown: {}", e.what());
                status.outcomeUnknown = true;
                Discard(loan.connection);
                return status;
            }
            // The database closed the connection (a restart, a fail-over, an
            // idle timeout) before the commit: nothing of this try was kept,
            // so it runs again on a new connection.
            status.error = fmt::format("lost the connection to the database: {}", e.what());
            Discard(loan.connection);
            if (attempt >= maxAttempts) return status;
            PauseBeforeRetry(attempt);
        } catch (const pqxx::sql_error& e) {
            status.sqlState = e.sqlstate();
            status.error = e.what();
            return status;
        } catch (const std::exception& e) {
            status.error = e.what();
            return status;
        }
    }
}

template <class Transaction>
void PgDatabase::RunOnce(PgConnection& connection,
                         const std::function<void(PgTransaction&)>& body) {
    Transaction tx(connection.connection);
    PgTransaction handle(connection, tx);
    body(handle);
    tx.commit();
}

void PgDatabase::Discard(PgConnection*& connection) {
    std::lock_guard lock(mutex_);
    for (auto& owned : all_)
        if (owned.get() == connection) owned.reset();
    connection = nullptr;
}

PgConnection* PgDatabase::Reconnect() {
    auto fresh = std::make_unique<PgConnection>(url_);
    Configure(*fresh);
    PgConnection* connection = fresh.get();
    std::lock_guard lock(mutex_);
    for (auto& owned : all_)
        if (!owned) {
            owned = std::move(fresh);
            return connection;
        }
    all_.push_back(std::move(fresh));
    return connection;
}

std::string PgDatabase::Migrate(int upToVersion) {
    // Read committed on purpose: each statement sees what was committed before
    // it started, so after waiting for the lock this one sees the migrations
    // that another instance has just applied. At a snapshot level the snapshot
    // would date from before the wait and the same steps would run again.
    const PgStatus status = Run(
        PgIsolation::ReadCommitted,
        [upToVersion](PgTransaction& tx) {
            tx.Exec("SELECT pg_advisory_xact_lock($1::bigint)", {kMigrationLock});
            tx.ExecuteScript(
                "CREATE TABLE IF NOT EXISTS schema_migrations ("
                " version INTEGER PRIMARY KEY, name TEXT NOT NULL, time_applied BIGINT NOT NULL)");
            for (const Migration& migration : PostgresMigrations()) {
                if (migration.version > upToVersion) break;
                if (tx.Exec("SELECT 1 FROM schema_migrations WHERE version = $1",
                            {migration.version})
                        .Rows() > 0)
                    continue;
                tx.ExecuteScript(migration.sql);
                tx.Exec(
                    "INSERT INTO schema_migrations (version, name, time_applied)"
                    " VALUES ($1, $2, EXTRACT(EPOCH FROM now())::bigint)",
                    {migration.version, migration.fileName});
            }
        },
        1);
    if (status.ok) return {};
    return fmt::format("cannot migrate the database: {}", status.error);
}

int PgDatabase::SchemaVersion(std::string* error) {
    int version = -1;
    const PgStatus status = Run(PgIsolation::ReadCommitted, [&version](PgTransaction& tx) {
        if (tx.Exec("SELECT to_regclass('schema_migrations') IS NOT NULL").Text(0, 0) != "t") {
            version = 0;
            return;
        }
        version = static_cast<int>(
            tx.Exec("SELECT COALESCE(MAX(version), 0) FROM schema_migrations").Int(0, 0));
    });
    if (!status.ok) {
        if (error != nullptr) *error = status.error;
        return -1;
    }
    return version;
}

}  // namespace Korvane::Cryptsum::Server

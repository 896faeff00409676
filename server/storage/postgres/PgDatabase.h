#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pqxx {
class result;
class transaction_base;
}  // namespace pqxx

namespace Korvane::Cryptsum::Server {

/// One parameter of a statement: an integer, a text, bytes or NULL. Values
/// only ever reach the database this way; SQL text is never built from input.
class PgValue {
  public:
    PgValue(std::nullptr_t) {}
    PgValue(int value) : text_(std::to_string(value)) {}
    PgValue(std::int64_t value) : text_(std::to_string(value)) {}
    PgValue(std::string_view text) : text_(std::string(text)) {}
    PgValue(const char* text) : text_(std::string(text)) {}
    PgValue(const std::string& text) : text_(text) {}
    /// Bytes, for a BYTEA column.
    PgValue(const std::vector<unsigned char>& bytes);

    bool IsNull() const { return !text_.has_value(); }
    /// The value in PostgreSQL's text form (bytes as \x and hex digits).
    const std::string& Text() const { return *text_; }

  private:
    std::optional<std::string> text_;
};

/// The rows of one statement. Columns are 0-based.
class PgResult {
  public:
    explicit PgResult(std::shared_ptr<const pqxx::result> result) : result_(std::move(result)) {}

    std::size_t Rows() const;
    /// Rows written by an INSERT, UPDATE or DELETE.
    std::int64_t Affected() const;
    bool IsNull(std::size_t row, int column) const;
    std::int64_t Int(std::size_t row, int column) const;
    std::string Text(std::size_t row, int column) const;
    std::vector<unsigned char> Bytes(std::size_t row, int column) const;

  private:
    std::shared_ptr<const pqxx::result> result_;
};

/// The isolation level a transaction runs at. SingleStatement is no
/// transaction of its own: each statement commits by itself, as at read
/// committed, without the round trips of BEGIN and COMMIT. Only for a body of
/// one statement, a read or a write that may run twice (a lost connection
/// runs it again, and a write may have been kept already). SingleWrite is the
/// same for one statement that must not run twice: a connection lost while it
/// runs leaves its outcome unknown, which comes back as an error, as a lost
/// commit does (a deadlock or a serialization failure, which undid it, still
/// runs it again).
enum class PgIsolation {
    ReadCommitted,
    RepeatableRead,
    Serializable,
    SingleStatement,
    SingleWrite
};

/// How a transaction ended. Errors cross out of the storage layer as this
/// text, never as exceptions.
struct PgStatus {
    bool ok = false;
    /// Why it failed; empty on success.
    std::string error;
    /// The database's five-character SQLSTATE when it refused a statement.
    std::string sqlState;
    /// How many times the transaction ran (more than once after a retry).
    int attempts = 0;
    /// The connection broke while the commit (or a statement that commits by
    /// itself) was under way: it may have been kept.
    bool outcomeUnknown = false;

    /// A UNIQUE or PRIMARY KEY constraint refused the write.
    bool UniqueViolation() const { return sqlState == "23505"; }
};

class PgConnection;

/// The statements of one running transaction. Each SQL text is prepared once
/// per connection and then run with its parameters bound ($1, $2, ...).
class PgTransaction {
  public:
    PgTransaction(const PgTransaction&) = delete;
    PgTransaction& operator=(const PgTransaction&) = delete;

    PgResult Exec(std::string_view sql, std::initializer_list<PgValue> params = {});
    PgResult Exec(std::string_view sql, const std::vector<PgValue>& params);
    /// Runs the statement inside a savepoint: when a UNIQUE or PRIMARY KEY
    /// constraint refuses it (a name or a key already held, by a row that may
    /// have been committed by another instance a moment ago), its changes are
    /// undone, the answer is empty, and the transaction goes on. Any other
    /// error ends the transaction as Exec's do.
    std::optional<PgResult> ExecUnlessTaken(std::string_view sql,
                                            std::initializer_list<PgValue> params);
    std::optional<PgResult> ExecUnlessTaken(std::string_view sql,
                                            const std::vector<PgValue>& params);
    /// Runs fixed SQL of the server itself (the migrations) as it is: several
    /// statements, no parameters. Never for text that holds outside input.
    void ExecuteScript(const std::string& sql);

  private:
    friend class PgDatabase;
    PgTransaction(PgConnection& connection, pqxx::transaction_base& tx)
        : connection_(connection), tx_(tx) {}

    PgConnection& connection_;
    pqxx::transaction_base& tx_;
};

/// A PostgreSQL database shared by every server instance: a small pool of
/// connections, one lent to each transaction for its duration, so that no
/// connection is used by two threads at once.
class PgDatabase {
  public:
    struct Options {
        int poolSize = 4;
        /// Apply the pending migrations while opening.
        bool migrate = true;
    };
    /// Tries of a transaction that keeps losing to concurrent ones.
    static constexpr int kDefaultAttempts = 8;

    ~PgDatabase();
    PgDatabase(const PgDatabase&) = delete;
    PgDatabase& operator=(const PgDatabase&) = delete;

    /// Connects to `url` (postgresql://user@host:port/db, or any connection
    /// string libpq takes) with `poolSize` connections and, unless told not
    /// to, applies the pending migrations. Returns null and fills `error` on
    /// failure.
    static std::unique_ptr<PgDatabase> Open(const std::string& url, const Options& options,
                                            std::string& error);

    /// Runs `body` in one transaction at `isolation` and commits it. When the
    /// database aborts it for a serialization failure or a deadlock, which a
    /// concurrent transaction on this or another instance can cause, the
    /// whole body runs again (after a short random pause) up to `maxAttempts`
    /// times; so does it, on a new connection, when the connection was lost
    /// before the commit. So the body must have no effect outside the
    /// transaction that a second run would repeat wrongly. Any other error
    /// (a connection lost during the commit among them) rolls back and ends it.
    PgStatus Run(PgIsolation isolation, const std::function<void(PgTransaction&)>& body,
                 int maxAttempts = kDefaultAttempts);

    /// Applies the migrations up to `upToVersion` that the database lacks, all
    /// in one transaction under an advisory lock, so that instances starting
    /// together apply each one once. Empty on success, else why not.
    std::string Migrate(int upToVersion = std::numeric_limits<int>::max());

    /// The highest migration version applied (0 for none); -1 and `error`
    /// filled when it cannot be read.
    int SchemaVersion(std::string* error = nullptr);

  private:
    PgDatabase() = default;
    // A connection of the pool, or null for a slot whose connection broke.
    PgConnection* Acquire();
    void Release(PgConnection* connection);
    template <class Transaction>
    static void RunOnce(PgConnection& connection, const std::function<void(PgTransaction&)>& body);
    // Closes a broken connection; its slot connects anew on its next use.
    void Discard(PgConnection*& connection);
    PgConnection* Reconnect();

    std::string url_;
    std::mutex mutex_;
    std::condition_variable available_;
    std::vector<PgConnection*> idle_;
    std::vector<std::unique_ptr<PgConnection>> all_;
};

}  // namespace Korvane::Cryptsum::Server

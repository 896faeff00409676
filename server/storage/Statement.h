#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace Korvane::Cryptsum::Server {

/// Raised inside the storage layer when SQLite reports an error; the task
/// dispatcher turns it into an error answer.
class DatabaseError : public std::runtime_error {
  public:
    DatabaseError(const std::string& what, int code) : std::runtime_error(what), code_(code) {}
    int Code() const { return code_; }
    /// True when a UNIQUE or PRIMARY KEY constraint refused the write.
    bool IsConstraint() const;

  private:
    int code_;
};

/// A prepared SQL statement. Every outside value is bound as a parameter
/// (1-based indexes); SQL text is never built from input. On a connection
/// with a statement cache (see EnableStatementCache) the compiled statement is
/// taken from the cache and given back, reset and unbound, when this object
/// goes away, so each SQL text is compiled once per connection.
class Statement {
  public:
    Statement(sqlite3* db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, std::int64_t value);
    Statement& Bind(int index, std::string_view text);
    Statement& Bind(int index, const std::vector<unsigned char>& blob);
    Statement& BindNull(int index);

    /// Advances to the next row; false when the statement is done.
    bool Step();
    /// Runs a statement that returns no rows.
    void Run();
    /// Makes the statement ready to run again (bindings are kept).
    void Reset();

    std::int64_t Int(int column) const;
    std::string Text(int column) const;
    std::vector<unsigned char> Blob(int column) const;
    bool IsNull(int column) const;

  private:
    void Check(int rc, const char* what) const;

    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    std::vector<sqlite3_stmt*>* slot_ = nullptr;  // the cache's idle list for this text
};

/// Keeps the statements prepared on `db` for reuse. The connection must be
/// used by one thread at a time (the pool's leases guarantee it).
void EnableStatementCache(sqlite3* db);
/// Finalizes the cached statements of `db`; call before closing it, when no
/// Statement on it is alive.
void DropStatementCache(sqlite3* db);

/// Runs SQL text without parameters (schema and pragmas only).
void ExecuteScript(sqlite3* db, const char* sql);

}  // namespace Korvane::Cryptsum::Server

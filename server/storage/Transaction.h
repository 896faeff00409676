#pragma once

struct sqlite3;

namespace Korvane::Cryptsum::Server {

/// A write transaction taken with BEGIN IMMEDIATE, so that concurrent writers
/// wait on the busy timeout instead of failing on a lock upgrade. Rolls back
/// unless Commit() was called.
class Transaction {
  public:
    explicit Transaction(sqlite3* db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void Commit();

  private:
    sqlite3* db_;
    bool done_ = false;
};

}  // namespace Korvane::Cryptsum::Server

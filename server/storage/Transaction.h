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

/// A read transaction: the statements run in it read one snapshot of the file
/// and take SQLite's read lock once instead of once each. Ended (never
/// failing) when destroyed. Do not hold one while waiting for the record
/// writer: a checkpoint it starts waits for readers of old snapshots.
class ReadTransaction {
  public:
    explicit ReadTransaction(sqlite3* db);
    ~ReadTransaction();
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

  private:
    sqlite3* db_;
};

}  // namespace Korvane::Cryptsum::Server

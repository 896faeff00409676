/*
 * Scope-bound SQLite transactions: the constructors begin one, and the destructors end what is
 * still open, so an exception leaving the scope undoes a Transaction that was not committed.
 */
#include "server/storage/Transaction.h"

#include <sqlite3.h>

#include "server/storage/Statement.h"

namespace Korvane::Cryptsum::Server {

Transaction::Transaction(sqlite3* db) : db_(db) {
    Statement(db_, "BEGIN IMMEDIATE").Run();
}

Transaction::~Transaction() {
    if (!done_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::Commit() {
    Statement(db_, "COMMIT").Run();
    // Set only after COMMIT succeeded: if it throws, the destructor still rolls back.
    done_ = true;
}

ReadTransaction::ReadTransaction(sqlite3* db) : db_(db) {
    Statement(db_, "BEGIN").Run();
}

ReadTransaction::~ReadTransaction() {
    try {
        Statement(db_, "COMMIT").Run();
    } catch (const DatabaseError&) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

}  // namespace Korvane::Cryptsum::Server

#include "server/storage/Transaction.h"

#include <sqlite3.h>

#include "server/storage/Statement.h"

namespace Korvane::Cryptsum::Server {

Transaction::Transaction(sqlite3* db) : db_(db) {
    ExecuteScript(db_, "BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
    if (!done_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::Commit() {
    ExecuteScript(db_, "COMMIT");
    done_ = true;
}

}  // namespace Korvane::Cryptsum::Server

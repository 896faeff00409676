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
    done_ = true;
}

}  // namespace Korvane::Cryptsum::Server

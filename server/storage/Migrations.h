#pragma once

#include <string>
#include <vector>

namespace Korvane::Cryptsum::Server {

/// One numbered schema step. Steps are applied in version order at start-up,
/// each in its own transaction, and recorded in the table schema_migrations.
struct Migration {
    int version;
    const char* fileName;
    const char* sql;
};

/// Every migration compiled into the server, in ascending version order.
const std::vector<Migration>& Migrations();

}  // namespace Korvane::Cryptsum::Server

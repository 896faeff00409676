#pragma once

#include <vector>

#include "server/storage/Migrations.h"

namespace Korvane::Cryptsum::Server {

/// Every PostgreSQL migration compiled into the server, in ascending version
/// order: the same schema steps as Migrations(), with the same versions and
/// names, in PostgreSQL's dialect.
const std::vector<Migration>& PostgresMigrations();

}  // namespace Korvane::Cryptsum::Server

#pragma once

// Moving every row of the server's database out to one file and into another
// database, SQLite or PostgreSQL, so that a studio can change its storage.
//
// The file is JSON lines: a header line
//   {"format":"cryptsum-server-export","version":1,"schema":N}
// (N: the schema's migration version), then one line per row,
//   {"table":"records","row":{"id":7,"board_id":1,...}}
// table by table in an order where every row comes after the rows it refers
// to, each table in the order of its key, then a last line
//   {"end":true,"rows":R}
// with the number of row lines, so that a file cut short at a line's end is
// refused rather than imported in part. Integers are exact 64-bit JSON
// numbers, texts are UTF-8 as stored (bytes that are not UTF-8, which the
// server may have stored from a game, become U+FFFD), byte columns (hashes, salts) are
// lower-case hexadecimal, and a NULL is null. Secrets are copied as they are
// stored: hashes of passwords, passcodes and tokens, never the secrets.
//
// What is derived is not in the file: the per-board counts behind the rank
// answer are computed again from the records on import (so ranks answer the
// same). The look-alike skeletons of the names are copied with the names.
//
// Failures come back as text; nothing here throws.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

namespace Korvane::Cryptsum::Server {

class Database;
#if CRYPTSUM_SERVER_POSTGRES
class PgDatabase;
#endif

/// The kind of a column in the file.
enum class TransferType { Int, Text, Bytes };

struct TransferColumn {
    const char* name;
    TransferType type;
    bool nullable;
};

/// A table as it travels: its columns in the file's order and the columns its
/// rows are ordered by.
struct TransferTable {
    const char* name;
    std::vector<TransferColumn> columns;
    std::vector<const char*> key;
};

/// Every table that is copied, in dependency order. Table and column names in
/// SQL come only from this list, never from a file.
const std::vector<TransferTable>& TransferTables();

/// The schema version the list describes; a database at another version is
/// neither exported nor imported into.
int TransferSchemaVersion();

struct TransferResult {
    bool ok = false;
    /// Why not; empty on success. Names the line of the file when a line was
    /// at fault.
    std::string error;
    /// Rows copied, per table, in TransferTables() order.
    std::vector<std::pair<std::string, std::int64_t>> rows;
    /// Exported rows with a text that held bytes that are not UTF-8, written
    /// with U+FFFD in their place.
    std::int64_t replacedTexts = 0;
    std::int64_t TotalRows() const;
};

/// Writes every row of `source`, read in one snapshot, to `out`.
TransferResult ExportData(Database& source, std::ostream& out);
/// Reads a file made by ExportData into `target`, which must be migrated to
/// the file's schema version and hold no rows, in one transaction: on any
/// failure nothing is kept. Ids are kept as they are in the file.
TransferResult ImportData(Database& target, std::istream& in);

#if CRYPTSUM_SERVER_POSTGRES
TransferResult ExportData(PgDatabase& source, std::ostream& out);
/// As for SQLite; afterwards each id sequence is set past the highest id, so
/// that the next row gets a new one.
TransferResult ImportData(PgDatabase& target, std::istream& in);
#endif

/// `export --database D --output FILE`: writes the export of D (a SQLite file
/// or a PostgreSQL URL) to FILE, created with mode 0600 since it holds the
/// account hashes; a failed export leaves no file. Returns the exit status (0
/// or 1), reporting on `out` and `err`.
int RunExport(const std::string& database, const std::string& outputPath, std::ostream& out,
              std::ostream& err);
/// `import --database D --input FILE`: reads FILE into D, a new database (a
/// SQLite file that does not exist yet is made; one made here is removed again
/// when the import fails). Returns the exit status (0 or 1).
int RunImport(const std::string& database, const std::string& inputPath, std::ostream& out,
              std::ostream& err);

}  // namespace Korvane::Cryptsum::Server

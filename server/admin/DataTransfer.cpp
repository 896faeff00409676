/*
 * Copies a server's data to and from a text file of JSON lines, so that it can move between SQLite
 * and PostgreSQL. The file is a header line, one line per row and a last line with the row count.
 * WriteAll and ReadAll know the file format and reach a database only through TableReader and
 * TableWriter, which have one implementation per backend; TransferTables() drives both directions,
 * and rows pass between the sides as a vector of values in its column order. ExportData and
 * ImportData wrap this in one snapshot or one transaction and turn exceptions into a result, while
 * RunExport and RunImport add opening, files and messages.
 */
#include "server/admin/DataTransfer.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <istream>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "server/storage/Database.h"
#include "server/storage/Statement.h"
#include "server/storage/Storage.h"
#include "server/storage/Transaction.h"

#if defined(CRYPTSUM_SERVER_POSTGRES)
#include "server/storage/postgres/PgDatabase.h"
#endif

namespace Korvane::Cryptsum::Server {

namespace {

using Json = nlohmann::ordered_json;

// Written into the header and compared on import. A change to either constant makes this server
// refuse files written before it.
constexpr const char* kFormat = "cryptsum-server-export";
constexpr int kFormatVersion = 1;
// The migration version whose tables TransferTables() lists. A new migration
// that adds or changes a table must be reflected there, and this raised.
constexpr int kSchemaVersion = 6;

constexpr TransferType kInt = TransferType::Int;
constexpr TransferType kText = TransferType::Text;
constexpr TransferType kBytes = TransferType::Bytes;

// The counts behind the rank answer, computed from the records as the
// migration that introduced them does: level L counts the values by
// value >> (4 * L), 16 levels.
constexpr const char* kSqliteRecount =
    "WITH RECURSIVE levels(l) AS (SELECT 0 UNION ALL SELECT l + 1 FROM levels WHERE l < 15)"
    " INSERT INTO board_counts (board_id, level, bucket, count)"
    " SELECT board_id, l, value >> (4 * l), COUNT(*) FROM records, levels"
    " GROUP BY board_id, l, value >> (4 * l)";
[[maybe_unused]] constexpr const char* kPostgresRecount =
    "INSERT INTO board_counts (board_id, level, bucket, count)"
    " SELECT r.board_id, l.level, r.value >> (4 * l.level), COUNT(*)"
    " FROM records r CROSS JOIN generate_series(0, 15) AS l(level)"
    " GROUP BY r.board_id, l.level, r.value >> (4 * l.level)";
// Tables that are derived and so not copied; an import still wants them empty.
constexpr const char* kDerivedTables[] = {"board_counts"};

// A failure inside an export or import, caught at its edge and returned as text.
class TransferError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

using Value = std::variant<std::monostate, std::int64_t, std::string, std::vector<unsigned char>>;
using Row = std::vector<Value>;

// Two lowercase digits per byte, the high half first: the byte 175 becomes "af", 175 >> 4 being 10
// and 175 & 15 being 15.
std::string Hex(const std::vector<unsigned char>& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * bytes.size());
    for (unsigned char byte : bytes) {
        text.push_back(kDigits[byte >> 4]);
        text.push_back(kDigits[byte & 15]);
    }
    return text;
}

// The reverse of Hex, also taking uppercase digits. An odd length or a character that is no digit
// gives false, and `bytes` may then hold the part read so far. An empty text is valid and gives no
// bytes.
bool FromHex(const std::string& text, std::vector<unsigned char>& bytes) {
    if (text.size() % 2 != 0) return false;
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    bytes.clear();
    bytes.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = digit(text[i]);
        const int low = digit(text[i + 1]);
        if (high < 0 || low < 0) return false;
        bytes.push_back(static_cast<unsigned char>(high * 16 + low));
    }
    return true;
}

// The order of this list is what ties a Row to its table: value i of a row belongs to column i in
// the SELECT, the INSERT and the JSON alike.
std::string ColumnList(const TransferTable& table) {
    std::string list;
    for (const TransferColumn& column : table.columns) {
        if (!list.empty()) list += ", ";
        list += column.name;
    }
    return list;
}

// Used for the ORDER BY in both readers and for the page condition in PgReader, which work only if
// they name the same columns in the same order.
std::string KeyList(const TransferTable& table) {
    std::string list;
    for (const char* key : table.key) {
        if (!list.empty()) list += ", ";
        list += key;
    }
    return list;
}

// Tables keyed by a pair, such as event_members, have no id of their own and so no id sequence to
// set.
bool HasIdColumn(const TransferTable& table) {
    return table.key.size() == 1 && std::string_view(table.key[0]) == "id";
}

// The highest id a new row of `table` must pass, beyond the ids it holds:
// the app logs name their session by id, and a session id is never handed
// out twice, so a new session must not take an id an old log names.
const char* IdFloorQuery(const TransferTable& table) {
    if (std::string_view(table.name) == "sessions")
        return "SELECT COALESCE(MAX(session_id), 0) FROM app_logs";
    return nullptr;
}

// ---- The two ends of a transfer, one pair per backend. ----

class TableReader {
  public:
    virtual ~TableReader() = default;
    /// Every row of the table, in the order of its key.
    virtual void ForEach(const TransferTable& table,
                         const std::function<void(const Row&)>& use) = 0;
};

// ReadAll calls FirstNonEmpty before the first Insert and Finish once after the last. An Insert
// may hold rows back until later, so the data is complete only when Finish has returned.
class TableWriter {
  public:
    virtual ~TableWriter() = default;
    /// A table that holds rows; empty when there is none.
    virtual std::string FirstNonEmpty() = 0;
    /// Stores a row read from line `line` of the file.
    virtual void Insert(const TransferTable& table, Row row, std::int64_t line) = 0;
    /// After the last row: the derived tables and the id sequences.
    virtual void Finish() = 0;
};

// ---- The file's side. ----

Json Encode(const TransferTable& table, const Row& row) {
    // The form follows the kind of value held and not the declared column type. Bytes become a
    // hexadecimal text, indistinguishable from a plain text in the file, so Decode needs the
    // column type to tell them apart.
    Json object = Json::object();
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        const Value& value = row[i];
        const char* name = table.columns[i].name;
        if (std::holds_alternative<std::monostate>(value))
            object[name] = nullptr;
        else if (const auto* number = std::get_if<std::int64_t>(&value))
            object[name] = *number;
        else if (const auto* text = std::get_if<std::string>(&value))
            object[name] = *text;
        else
            object[name] = Hex(std::get<std::vector<unsigned char>>(value));
    }
    return object;
}

// Turns the "row" object of one line into a Row, or throws with the line number. The values come
// out in the table's column order, whatever the order of the keys in the file.
Row Decode(const TransferTable& table, const Json& object, std::int64_t line) {
    const auto fail = [&](const std::string& what) {
        return TransferError("line " + std::to_string(line) + ": " + what);
    };
    if (!object.is_object()) throw fail("\"row\" is not an object");
    // Unknown keys are refused rather than skipped, since skipping one would lose data without a
    // word. Missing ones are caught in the loop below, so the keys must match the columns exactly.
    for (const auto& [key, value] : object.items()) {
        bool known = false;
        for (const TransferColumn& column : table.columns) known = known || key == column.name;
        if (!known)
            throw fail(std::string("table ") + table.name + " has no column \"" + key + "\"");
    }
    Row row;
    row.reserve(table.columns.size());
    for (const TransferColumn& column : table.columns) {
        const std::string where = std::string(table.name) + "." + column.name;
        const auto found = object.find(column.name);
        if (found == object.end()) throw fail(where + " is missing");
        const Json& value = *found;
        // Null is settled before the types, so the cases below only see real values. A nullable
        // column must still be present, with null written out.
        if (value.is_null()) {
            if (!column.nullable) throw fail(where + " must not be null");
            row.emplace_back(std::monostate{});
            continue;
        }
        switch (column.type) {
            case TransferType::Int:
                // The JSON library keeps integers without a minus sign as unsigned, so they may
                // exceed the signed range: 9223372036854775807 still fits, 9223372036854775808 is
                // refused here. Negative ones take the next branch. A number too large even for 64
                // unsigned bits is parsed as floating point and falls to the last.
                if (value.is_number_unsigned()) {
                    const auto number = value.get<std::uint64_t>();
                    if (number >
                        static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                        throw fail(where + " is out of the 64-bit range");
                    row.emplace_back(static_cast<std::int64_t>(number));
                } else if (value.is_number_integer()) {
                    row.emplace_back(value.get<std::int64_t>());
                } else {
                    throw fail(where + " must be an integer");
                }
                break;
            case TransferType::Text:
                if (!value.is_string()) throw fail(where + " must be a text");
                row.emplace_back(value.get<std::string>());
                break;
            case TransferType::Bytes: {
                std::vector<unsigned char> bytes;
                // An empty text passes as zero bytes, which stays distinct from null.
                if (!value.is_string() || !FromHex(value.get<std::string>(), bytes))
                    throw fail(where + " must be hexadecimal bytes");
                row.emplace_back(std::move(bytes));
                break;
            }
        }
    }
    return row;
}

// Why a database or a file at `found` does not go: `aFile` tells which.
std::string SchemaMismatch(std::int64_t found, bool aFile) {
    // Called once the versions are known to differ, so whatever is not newer is older. The advice
    // depends on the side: an older database can be migrated in place, an older file cannot.
    const std::string at = std::string(aFile ? "the file" : "the database") +
                           " is at schema version " + std::to_string(found);
    const std::string ours = std::to_string(kSchemaVersion);
    if (found > kSchemaVersion)
        return at + ", newer than this server's " + ours + "; use the server version that made it";
    if (aFile)
        return at + ", older than this server's " + ours +
               "; import it with the server version that made it, then upgrade that database";
    return at + ", older than this server's " + ours +
           "; bring it up to date first (cryptsum-server migrate)";
}

// Writes header, rows and last line, filling result.rows with one count per table, empty tables
// included. Failures are thrown; what is already on `out` stays there, so the caller has to
// discard it.
void WriteAll(TableReader& reader, int schema, std::ostream& out, TransferResult& result) {
    // Tested before the first byte goes out, because the column lists below are right for this one
    // schema only.
    if (schema != kSchemaVersion) throw TransferError(SchemaMismatch(schema, false));
    Json header = Json::object();
    header["format"] = kFormat;
    header["version"] = kFormatVersion;
    header["schema"] = schema;
    out << header.dump() << '\n';
    std::int64_t total = 0;
    for (const TransferTable& table : TransferTables()) {
        std::int64_t count = 0;
        reader.ForEach(table, [&](const Row& row) {
            Json line = Json::object();
            line["table"] = table.name;
            line["row"] = Encode(table, row);
            // Texts as they are (UTF-8), not escaped to ASCII. The server
            // stores some texts from the game unchecked (analytics values,
            // record data); bytes in them that are not UTF-8 are written as
            // U+FFFD, since the file is UTF-8 and PostgreSQL takes nothing else.
            std::string text;
            // The strict form throws on bytes that are not UTF-8, and only then is the line
            // written again with replacements. The counter therefore goes up once per row, however
            // many bad bytes or texts the row holds.
            try {
                text = line.dump(-1, ' ', false, Json::error_handler_t::strict);
            } catch (const Json::type_error&) {
                text = line.dump(-1, ' ', false, Json::error_handler_t::replace);
                ++result.replacedTexts;
            }
            out << text << '\n';
            ++count;
        });
        // A failed stream stays failed, so one look per table is enough to notice an error in its
        // rows and to stop before reading the next table.
        if (!out) throw TransferError("cannot write the export");
        result.rows.emplace_back(table.name, count);
        total += count;
    }
    // The count on the last line lets an import tell a complete file from one that was cut off at
    // a line end.
    Json end = Json::object();
    end["end"] = true;
    end["rows"] = total;
    out << end.dump() << '\n';
    // Flushed before the last look at the stream, since an error may only show when buffered bytes
    // are written out.
    out.flush();
    if (!out) throw TransferError("cannot write the export");
}

// Checks the header, the schema versions and the emptiness of the target, in that order, before it
// stores a row. Each row then goes straight from its line to the writer, so the file is never held
// whole. Problems are thrown with rows possibly already inserted, which is why the caller must
// hold a transaction open around the call.
void ReadAll(std::istream& in, int targetSchema, TableWriter& writer, TransferResult& result) {
    std::map<std::string, std::size_t> tableIndex;
    const auto& tables = TransferTables();
    for (std::size_t i = 0; i < tables.size(); ++i) {
        // The same index serves for the table and for its counter in result.rows, so the two lists
        // must stay parallel.
        tableIndex[tables[i].name] = i;
        result.rows.emplace_back(tables[i].name, 0);
    }

    std::string text;
    std::int64_t line = 0;
    const auto fail = [&](const std::string& what) {
        return TransferError("line " + std::to_string(line) + ": " + what);
    };
    // Gives the next line as JSON, or nothing when no line can be read, be it the end of the file
    // or a read error; the two are told apart after the loop. `line` counts from 1 and goes up
    // before parsing, so messages name the line at fault.
    const auto next = [&]() -> std::optional<Json> {
        if (!std::getline(in, text)) return std::nullopt;
        ++line;
        // Accepts a file whose line ends were turned into CR LF on its way.
        if (!text.empty() && text.back() == '\r') text.pop_back();
        if (text.empty()) throw fail("the line is empty");
        try {
            return Json::parse(text);
        } catch (const Json::parse_error& e) {
            throw fail(std::string("not a JSON line: ") + e.what());
        }
    };

    const std::optional<Json> header = next();
    if (!header) throw TransferError("the file is empty");
    // A missing field, or a header that is no object, gives null. That equals neither the format
    // name nor an integer, so the tests below refuse it without a case of its own.
    const auto field = [&](const char* name) {
        return header->is_object() ? header->value(name, Json()) : Json();
    };
    if (field("format") != kFormat) throw fail("not a cryptsum-server export (no header line)");
    const Json version = field("version");
    if (!version.is_number_integer() || version.get<std::int64_t>() != kFormatVersion)
        throw fail("export format version " + version.dump() + " is not known to this server");
    const Json schema = field("schema");
    if (!schema.is_number_integer()) throw fail("the header names no schema version");
    if (schema.get<std::int64_t>() != kSchemaVersion)
        throw fail(SchemaMismatch(schema.get<std::int64_t>(), true));
    // The file is judged first, the target second. Both must be at this server's version, since
    // rows are stored by its column lists.
    if (targetSchema != kSchemaVersion) throw TransferError(SchemaMismatch(targetSchema, false));
    // Ids are stored as they stand in the file, so rows already present could clash with them or
    // be mixed up with the imported ones.
    if (const std::string table = writer.FirstNonEmpty(); !table.empty())
        throw TransferError("the target database is not empty (" + table +
                            " holds rows); import only into a new database");

    std::int64_t total = 0;
    bool ended = false;
    while (const std::optional<Json> object = next()) {
        if (ended) throw fail("a line after the last line");
        if (!object->is_object()) throw fail("not a JSON object");
        // The loop goes on after the last line, so that anything following it is refused. A file
        // with two exports joined together fails this way at the second header.
        if (object->contains("end")) {
            // `total` counts the rows handed to the writer so far. With 12 rows read and a last
            // line saying 15, the import stops with both numbers in the message.
            const Json rows = object->value("rows", Json());
            if (!rows.is_number_integer() || rows.get<std::int64_t>() != total)
                throw fail("the last line counts " + rows.dump() + " rows, the file holds " +
                           std::to_string(total));
            ended = true;
            continue;
        }
        const auto tableName = object->find("table");
        if (tableName == object->end() || !tableName->is_string())
            throw fail("the line names no table");
        const auto found = tableIndex.find(tableName->get<std::string>());
        if (found == tableIndex.end())
            throw fail("unknown table \"" + tableName->get<std::string>() + "\"");
        const auto rowObject = object->find("row");
        if (rowObject == object->end()) throw fail("the line has no \"row\"");
        const TransferTable& table = tables[found->second];
        // Decode has checked names, types and nulls by now; what remains for the database to
        // refuse are its own constraints.
        writer.Insert(table, Decode(table, *rowObject, line), line);
        ++result.rows[found->second].second;
        ++total;
    }
    // Asked before `ended`, because a read error also ends the loop early and would otherwise be
    // reported as a file cut short.
    if (in.bad()) throw TransferError("cannot read the file");
    if (!ended)
        throw TransferError("the file ends after line " + std::to_string(line) +
                            " without its last line: it was cut short");
    // Reached only with a complete file, so the derived counts and sequences are worked out from
    // the full set of rows.
    writer.Finish();
}

// ---- SQLite. ----

class SqliteReader : public TableReader {
  public:
    explicit SqliteReader(sqlite3* db) : db_(db) {}

    void ForEach(const TransferTable& table, const std::function<void(const Row&)>& use) override {
        Statement st(db_, "SELECT " + ColumnList(table) + " FROM " + table.name + " ORDER BY " +
                              KeyList(table));
        // One Row is reused for the whole table, each slot being overwritten at every step. `use`
        // must therefore copy what it wants to keep beyond its call.
        Row row(table.columns.size());
        while (st.Step()) {
            for (std::size_t i = 0; i < table.columns.size(); ++i) {
                const int column = static_cast<int>(i);
                // Null is asked first, since the typed getters below are chosen by the declared
                // column type and a nullable column has one too.
                if (st.IsNull(column))
                    row[i] = std::monostate{};
                else if (table.columns[i].type == kInt)
                    row[i] = st.Int(column);
                else if (table.columns[i].type == kText)
                    row[i] = st.Text(column);
                else
                    row[i] = st.Blob(column);
            }
            use(row);
        }
    }

  private:
    sqlite3* db_;
};

class SqliteWriter : public TableWriter {
  public:
    explicit SqliteWriter(sqlite3* db) : db_(db) {}

    std::string FirstNonEmpty() override {
        for (const TransferTable& table : TransferTables())
            if (HasRows(table.name)) return table.name;
        for (const char* derived : kDerivedTables)
            if (HasRows(derived)) return derived;
        return {};
    }

    // Stores the row at once, one statement per row, so a refusal can name the exact line.
    void Insert(const TransferTable& table, Row row, std::int64_t line) override {
        // The INSERT text is built at the first row of a table and kept. For boards it reads
        // "INSERT INTO boards (id, name) VALUES (?1, ?2)"; the marks count from 1, hence the + 1
        // when binding.
        std::string& sql = insertSql_[table.name];
        if (sql.empty()) {
            std::string marks;
            for (std::size_t i = 1; i <= table.columns.size(); ++i)
                marks += (i > 1 ? ", ?" : "?") + std::to_string(i);
            sql = std::string("INSERT INTO ") + table.name + " (" + ColumnList(table) +
                  ") VALUES (" + marks + ")";
        }
        try {
            Statement st(db_, sql);
            for (std::size_t i = 0; i < row.size(); ++i) {
                const int index = static_cast<int>(i) + 1;
                if (std::holds_alternative<std::monostate>(row[i]))
                    st.BindNull(index);
                else if (const auto* number = std::get_if<std::int64_t>(&row[i]))
                    st.Bind(index, *number);
                else if (const auto* text = std::get_if<std::string>(&row[i]))
                    st.Bind(index, std::string_view(*text));
                else
                    st.Bind(index, std::get<std::vector<unsigned char>>(row[i]));
            }
            st.Run();
        } catch (const DatabaseError& e) {
            // The line number is added here because the database's own message knows nothing of
            // the file.
            throw TransferError("line " + std::to_string(line) +
                                ": the database refused the row: " + e.what());
        }
    }

    void Finish() override {
        // The counts are not in the file; FirstNonEmpty has made sure that the table is empty, so
        // nothing is counted twice.
        ExecuteScript(db_, kSqliteRecount);
        // Sessions take ids from SQLite's sequence (AUTOINCREMENT), which
        // the inserts above moved to the highest id; the logs' session ids
        // may lie beyond it.
        for (const TransferTable& table : TransferTables()) {
            const char* floorQuery = IdFloorQuery(table);
            if (floorQuery == nullptr) continue;
            Statement floor(db_, floorQuery);
            floor.Step();
            const std::int64_t past = floor.Int(0);
            // No log names a session, so the sequence is already right.
            if (past <= 0) continue;
            // Only ever raises the sequence. With 40 as the highest session id and 57 named in a
            // log, seq goes from 40 to 57 and the next session gets 58; with 60 against 57 it
            // stays at 60.
            Statement raise(db_,
                            "UPDATE sqlite_sequence SET seq = ?2 WHERE name = ?1 AND seq < ?2");
            raise.Bind(1, std::string_view(table.name)).Bind(2, past);
            raise.Run();
            // SQLite makes a table's sequence row at its first insert. If the file held logs but
            // no sessions there is no row yet, the UPDATE changes nothing, and this adds the row.
            Statement add(db_,
                          "INSERT INTO sqlite_sequence (name, seq) SELECT ?1, ?2"
                          " WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = ?1)");
            add.Bind(1, std::string_view(table.name)).Bind(2, past);
            add.Run();
        }
    }

  private:
    bool HasRows(const char* table) {
        // EXISTS stops at the first row, so the check costs little even on a large table.
        Statement st(db_, std::string("SELECT EXISTS (SELECT 1 FROM ") + table + ")");
        return st.Step() && st.Int(0) != 0;
    }

    sqlite3* db_;
    std::map<std::string, std::string> insertSql_;
};

// ---- PostgreSQL. ----

#if defined(CRYPTSUM_SERVER_POSTGRES)

PgValue ToPg(const Value& value) {
    // Keeps null apart from an empty text and from zero bytes, as the JSON side does.
    if (std::holds_alternative<std::monostate>(value)) return PgValue(nullptr);
    if (const auto* number = std::get_if<std::int64_t>(&value)) return PgValue(*number);
    if (const auto* text = std::get_if<std::string>(&value)) return PgValue(*text);
    return PgValue(std::get<std::vector<unsigned char>>(value));
}

class PgReader : public TableReader {
  public:
    explicit PgReader(PgTransaction& tx) : tx_(tx) {}

    // A page at a time, each after the key of the last row of the one
    // before, so that a large table is never held whole; the transaction's
    // one snapshot keeps the pages consistent.
    void ForEach(const TransferTable& table, const std::function<void(const Row&)>& use) override {
        const std::string select = "SELECT " + ColumnList(table) + " FROM " + table.name;
        const std::string order = " ORDER BY " + KeyList(table) + " LIMIT " + std::to_string(kPage);
        // Compares the whole key as one row value, column by column. For event_members this is
        // "(event_id, app_user_id) > ($1, $2)": after the key (3, 9) come (3, 10) and (4, 1). Two
        // separate comparisons joined by AND would lose (4, 1).
        std::string after = " WHERE (" + KeyList(table) + ") > (";
        for (std::size_t k = 1; k <= table.key.size(); ++k)
            after += (k > 1 ? ", $" : "$") + std::to_string(k);
        after += ")";
        // Where each key column sits in the row.
        std::vector<std::size_t> keyAt;
        // The outer loop runs over the key, so the positions come out in the order of the
        // placeholders. A key column must also be among the table's columns, or a placeholder
        // would be left without its value.
        for (const char* key : table.key)
            for (std::size_t i = 0; i < table.columns.size(); ++i)
                if (std::string_view(table.columns[i].name) == key) keyAt.push_back(i);

        std::vector<PgValue> last;
        Row row(table.columns.size());
        for (;;) {
            // `last` is empty only for the first page, which has no lower bound.
            const PgResult rows =
                last.empty() ? tx_.Exec(select + order) : tx_.Exec(select + after + order, last);
            for (std::size_t r = 0; r < rows.Rows(); ++r) {
                for (std::size_t i = 0; i < table.columns.size(); ++i) {
                    const int column = static_cast<int>(i);
                    if (rows.IsNull(r, column))
                        row[i] = std::monostate{};
                    else if (table.columns[i].type == kInt)
                        row[i] = rows.Int(r, column);
                    else if (table.columns[i].type == kText)
                        row[i] = rows.Text(r, column);
                    else
                        row[i] = rows.Bytes(r, column);
                }
                use(row);
            }
            // A page that is not full is the last. A table of exactly 10000 rows takes three
            // queries, the third giving none. An empty page also leaves here, so `row` is read
            // below only after a full page.
            if (rows.Rows() < kPage) return;
            last.clear();
            // `row` still holds the last row of the page, whose key is where the next page begins.
            for (std::size_t at : keyAt) last.push_back(ToPg(row[at]));
        }
    }

  private:
    static constexpr std::size_t kPage = 5000;
    PgTransaction& tx_;
};

class PgWriter : public TableWriter {
  public:
    explicit PgWriter(PgTransaction& tx) : tx_(tx) {}

    std::string FirstNonEmpty() override {
        for (const TransferTable& table : TransferTables())
            if (HasRows(table.name)) return table.name;
        for (const char* derived : kDerivedTables)
            if (HasRows(derived)) return derived;
        return {};
    }

    // Rows go in batches of one statement each, which saves a round trip per
    // row; a batch the database refuses is named by its lines.
    void Insert(const TransferTable& table, Row row, std::int64_t line) override {
        // A batch holds rows of one table, as a single INSERT names only one. Flushing at the
        // change also keeps the tables in file order. The addresses can be compared because every
        // table comes from the one static list in TransferTables().
        if (pendingTable_ != nullptr && pendingTable_ != &table) Flush();
        if (pending_.empty()) firstLine_ = line;
        pendingTable_ = &table;
        pending_.push_back(std::move(row));
        lastLine_ = line;
        // Up to one row less than a full batch stays pending after a call, so a row may be refused
        // only at a later Insert or in Finish.
        if (pending_.size() >= kBatch) Flush();
    }

    void Finish() override {
        // Must come first: the last batch may still be pending, and both the recount and the
        // highest ids are read from the tables.
        Flush();
        tx_.Exec(kPostgresRecount);
        // Ids were given, so the identity sequences stand where they began:
        // each is set to the highest id, the next row taking the one after.
        for (const TransferTable& table : TransferTables()) {
            if (!HasIdColumn(table)) continue;
            std::int64_t past =
                tx_.Exec(std::string("SELECT COALESCE(MAX(id), 0) FROM ") + table.name).Int(0, 0);
            // For sessions the ids named in the logs count too: with 40 as the highest session and
            // 57 in a log, the sequence is set to 57 and the next session gets 58.
            if (const char* floorQuery = IdFloorQuery(table))
                past = std::max(past, tx_.Exec(floorQuery).Int(0, 0));
            // An empty table is left alone: its sequence still stands at its start, and setval
            // does not take a 0 below the sequence's minimum.
            if (past > 0)
                tx_.Exec("SELECT setval(pg_get_serial_sequence($1, 'id'), $2)",
                         {std::string_view(table.name), past});
        }
    }

  private:
    // PostgreSQL takes at most 65535 parameters in one statement. The widest table here has 10
    // columns, so a full batch uses 2000; raising the batch or adding columns must stay within
    // that.
    static constexpr std::size_t kBatch = 200;

    void Flush() {
        if (pending_.empty()) return;
        const TransferTable& table = *pendingTable_;
        std::string sql =
            std::string("INSERT INTO ") + table.name + " (" + ColumnList(table) + ") VALUES ";
        std::vector<PgValue> params;
        params.reserve(pending_.size() * table.columns.size());
        // Placeholders are numbered through the whole statement by the size of `params` after each
        // push. Two rows of boards give "($1, $2), ($3, $4)".
        for (std::size_t r = 0; r < pending_.size(); ++r) {
            sql += r > 0 ? ", (" : "(";
            for (std::size_t i = 0; i < table.columns.size(); ++i) {
                params.push_back(ToPg(pending_[r][i]));
                sql += (i > 0 ? ", $" : "$") + std::to_string(params.size());
            }
            sql += ")";
        }
        try {
            tx_.Exec(sql, params);
        } catch (const std::exception& e) {
            // The database refuses the statement as a whole, so the message can only give the
            // range of lines the batch came from.
            const std::string lines =
                firstLine_ == lastLine_
                    ? "line " + std::to_string(firstLine_)
                    : "lines " + std::to_string(firstLine_) + " to " + std::to_string(lastLine_);
            throw TransferError(lines + ": the database refused the rows: " + e.what());
        }
        // Cleared only after the statement has succeeded. The next Insert then finds an empty
        // batch and notes a new first line.
        pending_.clear();
        pendingTable_ = nullptr;
    }

    bool HasRows(const char* table) {
        // PostgreSQL writes a boolean as "t" or "f" in its text form.
        return tx_.Exec(std::string("SELECT EXISTS (SELECT 1 FROM ") + table + ")").Text(0, 0) ==
               "t";
    }

    PgTransaction& tx_;
    // Points into the static list of tables; null when no batch is open.
    const TransferTable* pendingTable_ = nullptr;
    std::vector<Row> pending_;
    std::int64_t firstLine_ = 0;
    std::int64_t lastLine_ = 0;
};

#endif

// Keeps whatever counts the result already has, so the import paths clear them first.
TransferResult Failed(TransferResult result, std::string error) {
    result.ok = false;
    result.error = std::move(error);
    return result;
}

// ---- The command line's side. ----

std::string Summary(const TransferResult& result) {
    // Tables without rows are left out of the list, though they are part of the result: 2 boards
    // and 3 records give "5 rows (boards 2, records 3)".
    std::string text = std::to_string(result.TotalRows()) + " rows (";
    bool first = true;
    for (const auto& [table, count] : result.rows) {
        if (count == 0) continue;
        text += (first ? "" : ", ") + table + " " + std::to_string(count);
        first = false;
    }
    return text + ")";
}

}  // namespace

// The order matters, since rows are exported in it and imported as they come. A table that names
// another's id stands after it: app_users after app_accounts, records after boards and app_users,
// event_members after events, app_logs after sessions, push_subscriptions after push_devices and
// push_messages. Each column gives its name, its type and whether it may be null.
const std::vector<TransferTable>& TransferTables() {
    // Built once and never changed, so references and pointers to its entries stay valid for the
    // life of the program; PgWriter keeps such a pointer between calls.
    static const std::vector<TransferTable> tables = {
        {"app_accounts",
         {{"id", kInt, false},
          {"name", kText, false},
          {"password_hash", kText, false},
          {"time_created", kInt, false}},
         {"id"}},
        {"app_users",
         {{"id", kInt, false},
          {"app_id", kInt, false},
          {"username", kText, false},
          {"passcode_salt", kBytes, false},
          {"passcode_hash", kBytes, false},
          {"country", kText, false},
          {"time_created", kInt, false},
          {"skeleton", kText, true},
          {"folded_skeleton", kText, true}},
         {"id"}},
        {"sessions",
         {{"id", kInt, false},
          {"token_hash", kBytes, false},
          {"app_id", kInt, false},
          {"app_user_id", kInt, true},
          {"version", kText, false},
          {"device", kText, false},
          {"interface", kText, false},
          {"intent", kText, false},
          {"time_created", kInt, false},
          {"time_seen", kInt, false}},
         {"id"}},
        {"boards", {{"id", kInt, false}, {"name", kText, false}}, {"id"}},
        {"records",
         {{"id", kInt, false},
          {"board_id", kInt, false},
          {"app_user_id", kInt, false},
          {"app_id", kInt, false},
          {"value", kInt, false},
          {"data", kText, false},
          {"time_created", kInt, false},
          {"time_updated", kInt, false}},
         {"id"}},
        {"events",
         {{"id", kInt, false},
          {"name", kText, false},
          {"description", kText, false},
          {"code", kText, false},
          {"params", kText, false},
          {"time_start", kInt, false},
          {"time_end", kInt, false},
          {"time_created", kInt, false},
          {"time_updated", kInt, false}},
         {"id"}},
        {"event_members",
         {{"event_id", kInt, false}, {"app_user_id", kInt, false}, {"time_joined", kInt, false}},
         {"event_id", "app_user_id"}},
        {"app_logs",
         {{"id", kInt, false},
          {"app_id", kInt, false},
          {"app_user_id", kInt, true},
          {"session_id", kInt, false},
          {"name", kText, false},
          {"value", kText, false},
          {"data", kText, false},
          {"time_created", kInt, false},
          {"log_id", kText, true}},
         {"id"}},
        {"push_devices",
         {{"id", kInt, false},
          {"app_id", kInt, false},
          {"token_hash", kBytes, false},
          {"cursor", kInt, false},
          {"time_created", kInt, false},
          {"time_seen", kInt, false}},
         {"id"}},
        {"push_messages",
         {{"id", kInt, false},
          {"topic", kText, false},
          {"title", kText, false},
          {"body", kText, false},
          {"devices", kInt, false},
          {"time_created", kInt, false}},
         {"id"}},
        {"push_subscriptions",
         {{"device_id", kInt, false},
          {"topic", kText, false},
          {"from_message", kInt, false},
          {"time_created", kInt, false}},
         {"device_id", "topic"}},
    };
    return tables;
}

int TransferSchemaVersion() {
    return kSchemaVersion;
}

std::int64_t TransferResult::TotalRows() const {
    std::int64_t total = 0;
    for (const auto& entry : rows) total += entry.second;
    return total;
}

// Exceptions end here and become result.error. The output may then hold part of an export, which
// the caller has to throw away.
TransferResult ExportData(Database& source, std::ostream& out) {
    TransferResult result;
    try {
        const int schema = source.SchemaVersion();
        // Declared before the snapshot and the reader, so it is destroyed after them and the
        // connection outlives what uses it.
        Database::Lease lease = source.Acquire();
        // One snapshot for every table, while a server may go on writing.
        ReadTransaction snapshot(lease.Get());
        SqliteReader reader(lease.Get());
        WriteAll(reader, schema, out, result);
    } catch (const std::exception& e) {
        return Failed(std::move(result), e.what());
    }
    result.ok = true;
    return result;
}

// Everything from the emptiness check to the recount runs in one transaction, with the commit as
// the last step. Any exception on the way skips it.
TransferResult ImportData(Database& target, std::istream& in) {
    TransferResult result;
    try {
        const int schema = target.SchemaVersion();
        Database::Lease lease = target.Acquire();
        Transaction tx(lease.Get());
        SqliteWriter writer(lease.Get());
        ReadAll(in, schema, writer, result);
        tx.Commit();
    } catch (const std::exception& e) {
        // The counts speak of rows that were not committed, so they must not reach the caller.
        result.rows.clear();
        return Failed(std::move(result), e.what());
    }
    result.ok = true;
    return result;
}

#if defined(CRYPTSUM_SERVER_POSTGRES)

TransferResult ExportData(PgDatabase& source, std::ostream& out) {
    TransferResult result;
    std::string error;
    const int schema = source.SchemaVersion(&error);
    // A negative version means that it could not be read, with the reason in `error`; it must not
    // reach WriteAll, which would take it for an old schema.
    if (schema < 0) return Failed(std::move(result), error);
    // Repeatable read: every page of every table from one snapshot. Run once:
    // the output cannot be taken back.
    const PgStatus status = source.Run(
        PgIsolation::RepeatableRead,
        [&](PgTransaction& tx) {
            result.rows.clear();
            PgReader reader(tx);
            WriteAll(reader, schema, out, result);
        },
        1);
    if (!status.ok) return Failed(std::move(result), status.error);
    result.ok = true;
    return result;
}

TransferResult ImportData(PgDatabase& target, std::istream& in) {
    TransferResult result;
    std::string error;
    const int schema = target.SchemaVersion(&error);
    if (schema < 0) return Failed(std::move(result), error);
    // One transaction, run once: the file is read as it goes.
    const PgStatus status = target.Run(
        PgIsolation::ReadCommitted,
        [&](PgTransaction& tx) {
            // The writer lives inside the transaction's function, so its pending rows cannot
            // outlast the transaction they belong to. ReadAll ends with Finish, which sends the
            // last batch before the function returns.
            PgWriter writer(tx);
            ReadAll(in, schema, writer, result);
        },
        1);
    if (!status.ok) {
        // Failures inside the function come back through the status, and the counts gathered until
        // then stand for rows that were not kept.
        result.rows.clear();
        return Failed(std::move(result), status.error);
    }
    result.ok = true;
    return result;
}

#endif

int RunExport(const std::string& database, const std::string& outputPath, std::ostream& out,
              std::ostream& err) {
    // Written to a private file beside the output, renamed over it once
    // complete, so that a failed export leaves nothing and a reader never sees
    // half a file.
    std::string partial = outputPath + ".partial-XXXXXX";
    // mkstemp replaces the XXXXXX in place, so from here on `partial` is the name of the file it
    // made. The descriptor stays open beside the stream below, for the fsync at the end.
    const int fd = ::mkstemp(partial.data());  // mode 0600
    if (fd < 0) {
        err << "cannot create " << partial << ": " << std::strerror(errno) << "\n";
        return 1;
    }
    // The one way out on failure until the descriptor is closed: it closes it, removes the partial
    // file and yields the exit code. An earlier file at outputPath is left untouched.
    const auto give_up = [&](const std::string& why) {
        ::close(fd);
        std::remove(partial.c_str());
        err << "export failed: " << why << "\n";
        return 1;
    };

    TransferResult result;
    {
        // Opens the file that mkstemp made by its name, which keeps its mode. Binary, so that line
        // ends are written as they are.
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        if (!file) return give_up("cannot write " + partial);
        std::string error;
        if (IsPostgresUrl(database)) {
#if defined(CRYPTSUM_SERVER_POSTGRES)
            // No migration here: an export must not change its source. A database at an older
            // schema is refused in WriteAll, with the advice to migrate it.
            auto source = PgDatabase::Open(database, {.poolSize = 1, .migrate = false}, error);
            if (!source) return give_up(error);
            result = ExportData(*source, file);
#else
            return give_up("this server was built without PostgreSQL support");
#endif
        } else {
            auto source = Database::Open(database, 1, false, error);
            if (!source) return give_up(error);
            result = ExportData(*source, file);
        }
        if (!result.ok) return give_up(result.error);
        // Closed by hand and not by the destructor, because a failure to write the last buffered
        // bytes would go unnoticed there.
        file.close();
        if (!file) return give_up("cannot write " + partial);
    }
    // Forces the data to disk before the rename, so that the final name does not come to stand for
    // contents lost in a crash. fsync works on the file, whichever descriptor wrote it. The error
    // text is made before give_up runs, as its close could change errno.
    if (::fsync(fd) != 0) return give_up(std::string("cannot write: ") + std::strerror(errno));
    ::close(fd);
    // Both names are in the same directory, so the rename stays within one file system and
    // replaces an older export in one step. The descriptor is closed by now, so this branch cleans
    // up by itself instead of calling give_up.
    if (std::rename(partial.c_str(), outputPath.c_str()) != 0) {
        err << "export failed: cannot rename " << partial << " to " << outputPath << ": "
            << std::strerror(errno) << "\n";
        std::remove(partial.c_str());
        return 1;
    }
    // A warning only: the export is complete and the exit code stays 0.
    if (result.replacedTexts > 0)
        err << "warning: " << result.replacedTexts
            << " rows held texts with bytes that are not UTF-8; they were written as U+FFFD\n";
    out << "exported " << Summary(result) << " to " << outputPath << "\n";
    return 0;
}

// The input is opened before the database, so a wrong file name does not leave a new database
// behind.
int RunImport(const std::string& database, const std::string& inputPath, std::ostream& out,
              std::ostream& err) {
    std::ifstream file(inputPath, std::ios::binary);
    if (!file) {
        err << "import failed: cannot read " << inputPath << "\n";
        return 1;
    }
    TransferResult result;
    std::string error;
    if (IsPostgresUrl(database)) {
#if defined(CRYPTSUM_SERVER_POSTGRES)
        // Migrates, unlike the export, so that a new database gets its tables before ReadAll
        // compares the schema versions.
        auto target = PgDatabase::Open(database, {.poolSize = 1, .migrate = true}, error);
        if (!target) {
            err << "import failed: " << error << "\n";
            return 1;
        }
        result = ImportData(*target, file);
#else
        err << "import failed: this server was built without PostgreSQL support\n";
        return 1;
#endif
    } else {
        std::error_code ec;
        // Asked before Open, which may create the file; afterwards the two cases could not be told
        // apart.
        const bool existed = std::filesystem::exists(database, ec);
        auto target = Database::Open(database, 1, true, error);
        if (!target) {
            err << "import failed: " << error << "\n";
            return 1;
        }
        // No server may serve the file while it is filled.
        error = target->LockForServing();
        // `error` now holds the answer to the lock. If it was refused, nothing is read, result.ok
        // stays unset and the message takes the common way out below.
        if (error.empty())
            result = ImportData(*target, file);
        else
            result.error = error;
        // Lets go of the database before its files may be removed, and before the result is
        // reported.
        target.reset();
        // A database that was there before is kept, whatever became of the import. For a new one
        // the files SQLite keeps beside it in WAL mode go as well.
        if (!result.ok && !existed) {
            // The file was made for this import: nothing of it stays.
            for (const char* suffix : {"", "-wal", "-shm"})
                std::filesystem::remove(database + suffix, ec);
        }
    }
    if (!result.ok) {
        err << "import failed: " << result.error << "\n";
        return 1;
    }
    out << "imported " << Summary(result) << "\n";
    return 0;
}

}  // namespace Korvane::Cryptsum::Server

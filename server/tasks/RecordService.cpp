#include "server/tasks/RecordService.h"

#include <algorithm>
#include <charconv>

#include <fmt/format.h>

#include "server/storage/Database.h"
#include "server/storage/GroupWriter.h"
#include "server/storage/Transaction.h"
#include "server/storage/UserRepository.h"
#include "server/tasks/Clock.h"
#include "server/tasks/ErrorTexts.h"
#include "server/tasks/EventService.h"

namespace Korvane::Cryptsum::Server {

namespace {

constexpr std::size_t kNameMax = 64;
constexpr std::size_t kDataEntriesMax = 16;
constexpr std::size_t kDataKeyMax = 64;
constexpr std::size_t kDataValueMax = 512;

// A stored text as a JSON string. Plain ASCII goes through as it is; anything
// else is escaped by the JSON library, bad UTF-8 replaced as in the envelope.
void AppendJsonString(std::string& out, const std::string& text) {
    const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
        return c >= 0x20 && c < 0x7f && c != '"' && c != '\\';
    });
    if (plain) {
        out += '"';
        out += text;
        out += '"';
        return;
    }
    out += nlohmann::ordered_json(text).dump(-1, ' ', false,
                                             nlohmann::ordered_json::error_handler_t::replace);
}

// The stored data object as it is when it is a valid JSON object, else {}.
void AppendData(std::string& out, const std::string& data) {
    const std::size_t first = data.find_first_not_of(" \t\r\n");
    if (data == "{}" || (first != std::string::npos && data[first] == '{' &&
                         nlohmann::ordered_json::accept(data))) {
        out += data;
    } else {
        out += "{}";
    }
}

void AppendInt(std::string& out, std::int64_t value) {
    const fmt::format_int text(value);
    out.append(text.data(), text.size());
}

// One record row as JSON text, with its rank when `rank` is positive.
void AppendRow(std::string& out, const RecordRow& row, std::int64_t rank) {
    out += "{\"Id\":";
    AppendInt(out, row.id);
    out += ",\"AppUserId\":";
    AppendInt(out, row.appUserId);
    out += ",\"AppId\":";
    AppendInt(out, row.appId);
    out += ",\"Time\":";
    AppendInt(out, row.timeCreated);
    out += ",\"TimeUpdated\":";
    AppendInt(out, row.timeUpdated);
    out += ",\"Name\":";
    AppendJsonString(out, row.name);
    out += ",\"Value\":\"";
    AppendInt(out, row.value);
    out += "\",\"Username\":";
    AppendJsonString(out, row.username);
    out += ",\"Country\":";
    AppendJsonString(out, row.country);
    out += ",\"Data\":";
    AppendData(out, row.data);
    if (rank > 0) {
        out += ",\"Rank\":";
        AppendInt(out, rank);
    }
    out += '}';
}

// Collects rows into a JSON array text.
class RowList {
  public:
    // A row's text is about 330 bytes with short names and data.
    explicit RowList(int expected) { text_.reserve(64 + 384 * static_cast<std::size_t>(expected)); }
    void Add(const RecordRow& row, std::int64_t rank = 0) {
        text_ += text_.size() == 1 ? "" : ",";
        AppendRow(text_, row, rank);
    }
    TaskResult Done() {
        text_ += ']';
        return TaskResult::OkText(std::move(text_));
    }

  private:
    std::string text_ = "[";
};

}  // namespace

RecordService::RecordService(Database& db, const ServerSettings& settings, const Clock& clock,
                             std::shared_ptr<spdlog::logger> logger)
    : db_(db), settings_(settings), clock_(clock), logger_(std::move(logger)) {}

bool RecordService::ValidName(const std::string& name) {
    if (name.empty() || name.size() > kNameMax) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '.' || c == '-';
    });
}

std::string RecordService::DataEntries(const TaskRequest& request) {
    nlohmann::ordered_json data = nlohmann::ordered_json::object();
    for (const auto& [name, value] : request.params) {
        if (name.size() < 7 || name.compare(0, 5, "Data[") != 0 || name.back() != ']') continue;
        std::string key = name.substr(5, name.size() - 6);
        if (key.empty() || key.size() > kDataKeyMax || value.size() > kDataValueMax) return {};
        if (!data.contains(key)) {
            if (data.size() >= kDataEntriesMax) return {};
            data[key] = value;
        }
    }
    return data.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

int RecordService::ClampLimit(const std::string& text) const {
    int limit = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), limit);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || limit <= 0)
        return settings_.recordLimitDefault;
    return std::min(limit, settings_.recordLimitMax);
}

/// A higher value on its way through the writer: what the write needs, and
/// what it found, for the answer.
struct RecordService::PendingRecord {
    SessionContext session;
    std::string name;
    std::int64_t value = 0;
    std::string data;
    std::int64_t now = 0;
    std::int64_t boardId = 0;  // 0: the board is new, the writer makes it
    // Filled in by the write.
    std::string refusal;
    bool improved = false;
    std::optional<RecordRow> row;
};

namespace {

// An event board takes records only from its members while it runs.
std::string EventRefusal(sqlite3* db, const std::string& name, std::int64_t appUserId,
                         std::int64_t now) {
    if (name.compare(0, 6, "Event_") != 0) return {};
    std::optional<std::int64_t> eventId = EventService::EventIdOfBoard(name);
    if (!eventId) return ErrorTexts::kUnknownEvent;
    return EventService::CheckEventRecord(db, *eventId, appUserId, now);
}

TaskResult RecordAnswer(const RecordRow& row, std::int64_t rank, bool improved) {
    return TaskResult::Ok({{"Rank", rank},
                           {"Id", row.id},
                           {"Value", std::to_string(row.value)},
                           {"Updated", improved}});
}

}  // namespace

std::optional<TaskResult> RecordService::AppRecordRead(const SessionContext& session,
                                                       const TaskRequest& request,
                                                       PendingRecord& pending) {
    if (session.appUserId == 0) return TaskResult::Fail(ErrorTexts::kNoAppUser);
    const std::string name = request.Param("Name");
    if (!ValidName(name)) return TaskResult::Fail(ErrorTexts::kInvalidName);
    const std::string valueText = request.Param("Value");
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(valueText.data(), valueText.data() + valueText.size(), value);
    if (valueText.empty() || ec != std::errc() || end != valueText.data() + valueText.size())
        return TaskResult::Fail(ErrorTexts::kInvalidValue);
    std::string data = DataEntries(request);
    if (data.empty()) return TaskResult::Fail(ErrorTexts::kInvalidData);

    Database::Lease lease = db_.Acquire();
    RecordRepository records(lease.Get());
    const std::int64_t now = clock_.NowSeconds();
    std::int64_t boardId = 0;
    {
        // A value that is not higher is answered from one snapshot, without
        // the writer. The snapshot ends before the writer is asked.
        ReadTransaction read(lease.Get());
        boardId = records.BoardId(name, false);
        std::optional<RecordRow> row;
        if (boardId > 0) row = records.Find(boardId, session.appUserId);
        if (row && value <= row->value) {
            if (std::string refusal = EventRefusal(lease.Get(), name, session.appUserId, now);
                !refusal.empty())
                return TaskResult::Fail(refusal);
            return RecordAnswer(
                *row, records.RankOf(boardId, row->value, row->timeUpdated, row->id), false);
        }
    }
    pending.session = session;
    pending.name = name;
    pending.value = value;
    pending.data = std::move(data);
    pending.now = now;
    pending.boardId = boardId;
    return std::nullopt;
}

void RecordService::AppRecordWrite(sqlite3* db, PendingRecord& pending) {
    pending.refusal = EventRefusal(db, pending.name, pending.session.appUserId, pending.now);
    if (!pending.refusal.empty()) return;
    RecordRepository writing(db);
    // A board once made stays: only a new one is inserted here.
    if (pending.boardId == 0) pending.boardId = writing.BoardId(pending.name, true);
    pending.improved =
        writing.KeepHigher(pending.boardId, pending.session.appUserId, pending.session.appId,
                           pending.value, pending.data, pending.now);
    pending.row = writing.Find(pending.boardId, pending.session.appUserId);
}

TaskResult RecordService::AppRecordAnswer(const PendingRecord& pending, const std::string& failure,
                                          sqlite3* db) {
    if (!failure.empty()) {
        logger_->error("record write failed: {}", failure);
        return TaskResult::Fail(ErrorTexts::kServerError);
    }
    if (!pending.refusal.empty()) return TaskResult::Fail(pending.refusal);
    if (!pending.row) return TaskResult::Fail(ErrorTexts::kServerError);
    // Counted after the group commit. On the writer's connection, whose page
    // cache its own commits leave valid, the answer needs no other thread;
    // a pooled connection would re-read the pages the commit changed.
    const RecordRow& row = *pending.row;
    std::optional<Database::Lease> lease;
    if (db == nullptr) db = lease.emplace(db_.Acquire()).Get();
    const std::int64_t rank =
        RecordRepository(db).RankOf(pending.boardId, row.value, row.timeUpdated, row.id);
    return RecordAnswer(row, rank, pending.improved);
}

TaskResult RecordService::AppRecord(const SessionContext& session, const TaskRequest& request) {
    PendingRecord pending;
    if (std::optional<TaskResult> answered = AppRecordRead(session, request, pending))
        return std::move(*answered);
    const std::string failure = db_.Writer().Run([&](sqlite3* db) { AppRecordWrite(db, pending); });
    return AppRecordAnswer(pending, failure);
}

void RecordService::AppRecord(const SessionContext& session, const TaskRequest& request,
                              Reply reply) {
    auto pending = std::make_shared<PendingRecord>();
    if (std::optional<TaskResult> answered = AppRecordRead(session, request, *pending))
        return reply(std::move(*answered));
    db_.Writer().Post(
        [pending](sqlite3* db) { AppRecordWrite(db, *pending); },
        [this, pending, reply = std::move(reply)](sqlite3* writerDb, std::string failure) {
            TaskResult result;
            try {
                result = AppRecordAnswer(*pending, failure, writerDb);
            } catch (const std::exception& e) {
                logger_->error("record answer failed: {}", e.what());
                result = TaskResult::Fail(ErrorTexts::kServerError);
            }
            reply(std::move(result));
        });
}

TaskResult RecordService::FetchRecords(const TaskRequest& request) {
    const std::string name = request.Param("Name");
    const std::string appUsername = request.Param("AppUsername");
    const int limit = ClampLimit(request.Param("Limit"));
    if (name.empty() && appUsername.empty())
        return TaskResult::Fail(ErrorTexts::kNameOrUserRequired);
    if (!name.empty() && !ValidName(name)) return TaskResult::Fail(ErrorTexts::kInvalidName);

    Database::Lease lease = db_.Acquire();
    RecordRepository records(lease.Get());
    ReadTransaction read(lease.Get());
    RowList rows(limit);
    if (!appUsername.empty()) {
        std::optional<UserRow> user = UserRepository(lease.Get()).FindByName(appUsername);
        if (!user) return rows.Done();
        if (name.empty()) {
            for (const RecordRow& row : records.OfUser(user->id, limit)) rows.Add(row);
        } else if (std::int64_t boardId = records.BoardId(name, false); boardId > 0) {
            if (auto row = records.Find(boardId, user->id))
                rows.Add(*row, records.RankOf(boardId, row->value, row->timeUpdated, row->id));
        }
        return rows.Done();
    }
    std::int64_t boardId = records.BoardId(name, false);
    if (boardId == 0) return rows.Done();
    std::int64_t rank = 0;
    for (const RecordRow& row : records.Board(boardId, limit)) rows.Add(row, ++rank);
    return rows.Done();
}

std::vector<RecordRow> RecordService::TopOfBoard(const std::string& name, int limit) {
    Database::Lease lease = db_.Acquire();
    RecordRepository records(lease.Get());
    std::int64_t boardId = records.BoardId(name, false);
    if (boardId == 0) return {};
    return records.Board(boardId, limit);
}

}  // namespace Korvane::Cryptsum::Server

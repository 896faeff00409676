/*
 * Checks and stores the records players post, and writes boards out as JSON. A post goes through
 * CheckRequest, which turns the request into a RecordWrite, then to the RecordStore, whose outcome
 * Answer turns into the reply; the three ways of posting differ in whether they wait and in when
 * the session is checked. Reading goes from FetchRecords through RowList, which appends each row
 * as text without building a JSON tree. That hand-written JSON stays valid only because names and
 * data pass through AppendJsonString and AppendData.
 */
#include "server/tasks/RecordService.h"

#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <mutex>

#include <fmt/format.h>

#include "server/security/Secrets.h"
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
    // Bytes of 0x80 and above fail this test whether char is signed or not, so UTF-8 text takes
    // the slower path below.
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
    // The data is pasted in unquoted, so broken text would spoil the whole answer. accept alone
    // would also let arrays and numbers through, hence the test for a brace; the common "{}" skips
    // the parse.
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
    // The value is sent as a JSON string, unlike the ids and times, so a reader that holds numbers
    // as doubles loses no digits.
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
        // A length of 1 means that only the opening bracket is there, so the first row gets no
        // comma.
        text_ += text_.size() == 1 ? "" : ",";
        AppendRow(text_, row, rank);
    }
    TaskResult Done() {
        text_ += ']';
        // Moves the text out, so a list can be finished only once.
        return TaskResult::OkText(std::move(text_));
    }

  private:
    std::string text_ = "[";
};

}  // namespace

RecordService::RecordService(Storage& storage, const ServerSettings& settings, const Clock& clock,
                             std::shared_ptr<spdlog::logger> logger)
    : store_(storage.Records()), settings_(settings), clock_(clock), logger_(std::move(logger)) {}

bool RecordService::ValidName(const std::string& name) {
    if (name.empty() || name.size() > kNameMax) return false;
    // The ranges are spelled out so that the locale has no say and non-ASCII letters are refused.
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '.' || c == '-';
    });
}

// Returns "{}" when there are no entries and an empty string when one breaks a limit; callers tell
// a refusal by empty(), so the two must stay distinct.
std::string RecordService::DataEntries(const TaskRequest& request) {
    // Most records carry no data: the parameters are sorted by name.
    const auto first = request.params.lower_bound("Data[");
    // lower_bound finds the first name not less than "Data["; if that one lacks the prefix, no
    // name has it.
    if (first == request.params.end() || first->first.compare(0, 5, "Data[") != 0) return "{}";
    nlohmann::ordered_json data = nlohmann::ordered_json::object();
    for (const auto& [name, value] : request.params) {
        if (name.size() < 7 || name.compare(0, 5, "Data[") != 0 || name.back() != ']') continue;
        // For "Data[id]", 8 characters long, this takes 2 characters from position 5: "id". The
        // shortest name that gets here is 7 long, such as "Data[x]".
        std::string key = name.substr(5, name.size() - 6);
        if (key.empty() || key.size() > kDataKeyMax || value.size() > kDataValueMax) return {};
        // A key seen before keeps its first value and does not count towards the limit; a 17th
        // distinct key refuses the whole request.
        if (!data.contains(key)) {
            if (data.size() >= kDataEntriesMax) return {};
            data[key] = value;
        }
    }
    return data.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Text that is not a positive whole number, such as "", "0", "-5" or "12x", gives the default and
// no error. A larger number than the maximum is cut to it, which also bounds the memory RowList
// reserves.
int RecordService::ClampLimit(const std::string& text) const {
    int limit = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), limit);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || limit <= 0)
        return settings_.recordLimitDefault;
    return std::min(limit, settings_.recordLimitMax);
}

namespace {

// {"Rank", "Id", "Value" (a string), "Updated"}, written as text.
TaskResult RecordAnswer(const RecordRow& row, std::int64_t rank, bool improved) {
    std::string text = "{\"Rank\":";
    AppendInt(text, rank);
    text += ",\"Id\":";
    AppendInt(text, row.id);
    text += ",\"Value\":\"";
    AppendInt(text, row.value);
    text += improved ? "\",\"Updated\":true}" : "\",\"Updated\":false}";
    return TaskResult::OkText(std::move(text));
}

}  // namespace

// An empty result means go on, with `write` filled; otherwise it holds the refusal to send.
std::optional<TaskResult> RecordService::PrepareWrite(const SessionContext& session,
                                                      const TaskRequest& request,
                                                      RecordWrite& write) {
    if (session.appUserId == 0) return TaskResult::Fail(ErrorTexts::kNoAppUser);
    if (std::optional<TaskResult> refused = CheckRequest(request, write)) return refused;
    write.appUserId = session.appUserId;
    write.appId = session.appId;
    return std::nullopt;
}

// Looks at nothing from the session, which is why AppRecordInSession can call it before the
// session is known.
std::optional<TaskResult> RecordService::CheckRequest(const TaskRequest& request,
                                                      RecordWrite& write) {
    const std::string name = request.Param("Name");
    if (!ValidName(name)) return TaskResult::Fail(ErrorTexts::kInvalidName);
    const std::string valueText = request.Param("Value");
    std::int64_t value = 0;
    // Negative values are accepted; a plus sign, spaces, a decimal point or a number beyond 64
    // bits is not.
    auto [end, ec] = std::from_chars(valueText.data(), valueText.data() + valueText.size(), value);
    if (valueText.empty() || ec != std::errc() || end != valueText.data() + valueText.size())
        return TaskResult::Fail(ErrorTexts::kInvalidValue);
    std::string data = DataEntries(request);
    if (data.empty()) return TaskResult::Fail(ErrorTexts::kInvalidData);
    // An event board takes records only from its members while it runs; a
    // name of that form without an event's id is no board of anyone's.
    if (name.compare(0, 6, "Event_") == 0) {
        const std::optional<std::int64_t> eventId = EventService::EventIdOfBoard(name);
        if (!eventId) return TaskResult::Fail(ErrorTexts::kUnknownEvent);
        // Only the id is settled here. Membership and running time are not tested in this
        // function; a refusal by the store arrives later in RecordOutcome.
        write.eventId = *eventId;
    }
    write.board = name;
    write.value = value;
    write.data = std::move(data);
    write.now = clock_.NowSeconds();
    return std::nullopt;
}

TaskResult RecordService::Answer(const RecordOutcome& outcome) {
    // Failure is tested first, and its text goes to the log while the player gets only the general
    // error.
    if (!outcome.failure.empty()) {
        logger_->error("record write failed: {}", outcome.failure);
        return TaskResult::Fail(ErrorTexts::kServerError);
    }
    if (!outcome.refusal.empty()) return TaskResult::Fail(outcome.refusal);
    if (!outcome.row) return TaskResult::Fail(ErrorTexts::kServerError);
    return RecordAnswer(*outcome.row, outcome.rank, outcome.improved);
}

TaskResult RecordService::AppRecord(const SessionContext& session, const TaskRequest& request) {
    RecordWrite write;
    if (std::optional<TaskResult> refused = PrepareWrite(session, request, write))
        return std::move(*refused);
    std::mutex mutex;
    std::condition_variable answered;
    std::optional<RecordOutcome> outcome;
    // The callback refers to the locals above, so this function may not return before it has run.
    // The mutex is not held during the call, which lets the store answer from another thread or at
    // once from this one.
    store_.KeepHigher(write, [&](RecordOutcome result) {
        std::lock_guard lock(mutex);
        outcome = std::move(result);
        // Notified with the lock still held: the waiter cannot return and destroy the condition
        // variable until this callback has let go of the mutex.
        answered.notify_all();
    });
    std::unique_lock lock(mutex);
    // The predicate catches an answer that came before the wait began. Without an answer from the
    // store this waits forever.
    answered.wait(lock, [&] { return outcome.has_value(); });
    return Answer(*outcome);
}

void RecordService::AppRecord(const SessionContext& session, const TaskRequest& request,
                              Reply reply, KnownRecord known) {
    RecordWrite write;
    // A refusal is answered at once on the calling thread, before `reply` is moved into the
    // callback below.
    if (std::optional<TaskResult> refused = PrepareWrite(session, request, write))
        return reply(std::move(*refused));
    write.known = std::move(known);
    // The callback keeps `this`, so the service must outlive the writes it has queued.
    store_.KeepHigher(
        write, [this, reply = std::move(reply)](RecordOutcome outcome) { reply(Answer(outcome)); });
}

Queued RecordService::AppRecordInSession(const TaskRequest& request, const SessionRules& rules,
                                         Reply reply) {
    RecordWrite write;
    // A refusal that does not depend on the session is left to the ordinary
    // way, which checks the session first and so answers in the same order.
    if (CheckRequest(request, write)) return Queued::No;
    // The user and app ids in `write` are not set here, as no session has been read; the store
    // gets the token's hash and the rules to find it by.
    return store_.KeepHigherInSession(
        Secrets::Hash(request.sessionToken), rules, std::move(write),
        [this, reply = std::move(reply)](RecordOutcome outcome) { reply(Answer(outcome)); });
}

TaskResult RecordService::FetchRecords(const TaskRequest& request) {
    const std::string name = request.Param("Name");
    const std::string appUsername = request.Param("AppUsername");
    const int limit = ClampLimit(request.Param("Limit"));
    if (name.empty() && appUsername.empty())
        return TaskResult::Fail(ErrorTexts::kNameOrUserRequired);
    if (!name.empty() && !ValidName(name)) return TaskResult::Fail(ErrorTexts::kInvalidName);

    RowList rows(limit);
    // A username takes precedence, and the name, possibly empty, is passed along with it. The
    // ranks then come from the store, since a player's rows are not a board in order.
    if (!appUsername.empty()) {
        for (const RankedRecord& found : store_.OfUser(appUsername, name, limit))
            rows.Add(found.row, found.rank);
        return rows.Done();
    }
    // Ranks are positions in the returned order, so the store must list the best row first; equal
    // values still get different ranks.
    std::int64_t rank = 0;
    for (const RecordRow& row : store_.Board(name, limit)) rows.Add(row, ++rank);
    return rows.Done();
}

// Passes the name and limit on as given, without the checks and the clamping of FetchRecords.
std::vector<RecordRow> RecordService::TopOfBoard(const std::string& name, int limit) {
    return store_.Board(name, limit);
}

}  // namespace Korvane::Cryptsum::Server

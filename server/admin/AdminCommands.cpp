/*
 * Carries out the account and event commands on an opened server by way of the dispatcher's Auth
 * and Events services. Adding and editing from typed fields take the same path: the texts are
 * applied to an event row, start and end are compared, the level is looked up in the level table,
 * and only then does the row go to the service. A problem ends the command at once with a message
 * and exit code 1; success gives 0. Nothing is kept here between calls.
 */
#include "server/admin/AdminCommands.h"

#include <istream>
#include <ostream>

#include <ctime>
#include <set>
#include <vector>

#include <fmt/format.h>

#include "server/GameServer.h"
#include "server/admin/LevelNames.h"
#include "server/admin/TimeText.h"
#include "server/security/Secrets.h"
#include "server/tasks/EventService.h"
#include "server/tasks/TaskDispatcher.h"

namespace Korvane::Cryptsum::Server {

int AdminCommands::AddAccount(GameServer& server, const std::string& name, std::istream& in,
                              std::ostream& out, std::ostream& err) {
    std::string password;
    std::getline(in, password);
    // getline drops the line feed only, so input with CR LF line ends would otherwise leave a
    // carriage return as part of the password.
    if (!password.empty() && password.back() == '\r') password.pop_back();
    if (password.empty()) {
        err << "no password on standard input\n";
        return 1;
    }
    // The same cost rule as the embedded server's: a long generated password
    // gets the light hash.
    std::string error =
        server.Dispatcher().Auth().AddAccount(name, password, Secrets::CostFor(password));
    password.assign(password.size(), '\0');
    if (!error.empty()) {
        err << "account not added: " << error << "\n";
        return 1;
    }
    out << "account added\n";
    return 0;
}

namespace {

// Zero or below counts as no end, the same test that guards the comparisons of start and end.
std::string EndText(std::int64_t end) {
    return end > 0 ? TimeText::Format(end) + " (" + std::to_string(end) + ")" : "none";
}

// The event as stored, one field a line.
void Describe(const EventRow& event, std::int64_t now, std::ostream& out) {
    // The status depends on the moment passed in as `now`, so the caller decides which time the
    // event is judged against.
    out << "event " << event.id << ": " << event.name << "\n"
        << "  status:      " << EventService::RunStatus(event, now) << "\n"
        << "  level:       " << EventService::LevelOf(event) << "\n"
        << "  starts:      " << TimeText::Format(event.timeStart) << " (" << event.timeStart
        << ")\n"
        << "  ends:        " << EndText(event.timeEnd) << "\n"
        << "  code:        " << (event.code.empty() ? "none" : event.code) << "\n"
        << "  description: " << event.description << "\n";
}

// Writes `seconds` only on success. `what` is the flag's name, put before the parser's message.
// With mayBeNone false, "none" and "0" get no special meaning and go to the parser like other
// texts.
bool ReadTime(const std::string& what, const std::string& text, bool mayBeNone,
              std::int64_t& seconds, std::ostream& err) {
    if (mayBeNone && (text == "none" || text == "0")) {
        seconds = 0;
        return true;
    }
    std::string error;
    std::optional<std::int64_t> parsed = TimeText::Parse(text, error);
    if (!parsed) {
        err << what << ": " << error << "\n";
        return false;
    }
    seconds = *parsed;
    return true;
}

// Loads the level table anew at each call. A table that cannot be loaded counts as a failure, so a
// level does not pass unchecked.
bool CheckLevel(const std::string& level, const std::string& levelsPath, std::ostream& err) {
    std::string error;
    std::optional<std::set<std::string>> names = LevelNames::Load(levelsPath, error);
    if (!names) {
        err << error << "\n";
        return false;
    }
    // The name must match exactly, upper and lower case included. The known names are listed in
    // the set's sorted order.
    if (names->count(level) == 0) {
        std::string known;
        for (const std::string& name : *names) known += (known.empty() ? "" : ", ") + name;
        err << "unknown level \"" << level << "\" (the levels in " << levelsPath
            << " are: " << known << ")\n";
        return false;
    }
    return true;
}

// Applies the given fields to `event`; false (with the problem on `err`) when
// a time cannot be read. `changed` lists the fields given.
bool Apply(const AdminCommands::EventFields& fields, EventRow& event, std::string& level,
           std::vector<std::string>& changed, std::ostream& err) {
    // An empty string still counts as given: an empty `fields.code` clears the code, whereas an
    // unset one keeps the old value.
    auto set = [&](const std::optional<std::string>& given, std::string& field, const char* label) {
        if (!given) return;
        field = *given;
        changed.push_back(label);
    };
    set(fields.name, event.name, "name");
    set(fields.description, event.description, "description");
    set(fields.code, event.code, "code");
    set(fields.level, level, "level");
    // The texts are already applied when a time fails, so on false the row may be half changed;
    // both callers then drop it.
    if (fields.start) {
        if (!ReadTime("--start", *fields.start, false, event.timeStart, err)) return false;
        changed.push_back("start");
    }
    if (fields.end) {
        if (!ReadTime("--end", *fields.end, true, event.timeEnd, err)) return false;
        changed.push_back("end");
    }
    return true;
}

}  // namespace

// Fields not given keep the defaults of a fresh EventRow. A level not given stays the empty string
// and has to pass the level table like a typed one.
int AdminCommands::AddEvent(GameServer& server, const EventFields& fields,
                            const std::string& levelsPath, std::ostream& out, std::ostream& err) {
    EventRow row;
    std::string level;
    std::vector<std::string> changed;
    if (!Apply(fields, row, level, changed, err)) return 1;
    EventService& events = server.Dispatcher().Events();
    std::string error;
    // The times are checked before the level, so that a wrong time is named
    // even when the level table cannot be found.
    if (row.timeEnd > 0 && row.timeEnd <= row.timeStart) {
        err << "event not added: the end " << TimeText::Format(row.timeEnd)
            << " is not after the start " << TimeText::Format(row.timeStart) << "\n";
        return 1;
    }
    if (!CheckLevel(level, levelsPath, err)) return 1;
    // The level travels beside the row. An id of 0 means that the service refused the event, with
    // the reason in `error`.
    std::int64_t id = events.AddEvent(row, level, error);
    if (id == 0) {
        err << "event not added: " << error << "\n";
        return 1;
    }
    out << id << "\n";
    err << "added ";
    // Reads the event back by its new id, so what is shown is what the service holds and not the
    // row built here.
    Describe(*events.Find(id), static_cast<std::int64_t>(std::time(nullptr)), err);
    return 0;
}

// Compares no times itself; whatever the service refuses is reported through its error text.
int AdminCommands::AddEvent(GameServer& server, const NewEvent& event, std::ostream& out,
                            std::ostream& err) {
    EventRow row;
    row.name = event.name;
    row.description = event.description;
    row.code = event.code;
    row.timeStart = event.start;
    row.timeEnd = event.end;
    std::string error;
    std::int64_t id = server.Dispatcher().Events().AddEvent(row, event.level, error);
    if (id == 0) {
        err << "event not added: " << error << "\n";
        return 1;
    }
    out << id << "\n";
    return 0;
}

int AdminCommands::ListEvents(GameServer& server, std::ostream& out) {
    const std::vector<EventRow> rows = server.Dispatcher().Events().List();
    // One moment for the whole list, so that every row's status is judged alike.
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    if (rows.empty()) {
        out << "no events\n";
        return 0;
    }
    // Header and rows share the same column widths, so the two format strings must change
    // together. A longer text is not cut but pushes the rest of its line to the right.
    out << fmt::format("{:>5}  {:<9}  {:<20}  {:<20}  {:<16}  {:<6}  {}\n", "ID", "STATUS",
                       "START (UTC)", "END (UTC)", "LEVEL", "CODE", "NAME");
    for (const EventRow& row : rows) {
        out << fmt::format("{:>5}  {:<9}  {:<20}  {:<20}  {:<16}  {:<6}  {}\n", row.id,
                           EventService::RunStatus(row, now), TimeText::Format(row.timeStart),
                           row.timeEnd > 0 ? TimeText::Format(row.timeEnd) : "none",
                           EventService::LevelOf(row), row.code.empty() ? "none" : "yes", row.name);
    }
    return 0;
}

// Lays the given fields over a copy of the stored event. Nothing is written before UpdateEvent, so
// an earlier return leaves the event as it was.
int AdminCommands::EditEvent(GameServer& server, std::int64_t id, const EventFields& fields,
                             const std::string& levelsPath, std::ostream& out, std::ostream& err) {
    EventService& events = server.Dispatcher().Events();
    std::optional<EventRow> row = events.Find(id);
    if (!row) {
        err << "event not changed: there is no event with the id " << id << "\n";
        return 1;
    }
    std::string level = EventService::LevelOf(*row);
    std::vector<std::string> changed;
    if (!Apply(fields, *row, level, changed, err)) return 1;
    if (changed.empty()) {
        err << "event not changed: give at least one of --name, --description, --start, --end,"
               " --code, --level\n";
        return 1;
    }
    // Compares the merged row, so a new start alone is held against the stored end: with a stored
    // end of 2000, a start of 2500 is refused unless a later end, or "none", is given with it.
    if (row->timeEnd > 0 && row->timeEnd <= row->timeStart) {
        err << "event not changed: the end " << TimeText::Format(row->timeEnd)
            << " is not after the start " << TimeText::Format(row->timeStart) << "\n";
        return 1;
    }
    // Only a level given now is looked up, so an event whose level has since left the table can
    // still be renamed or moved in time.
    if (fields.level && !CheckLevel(level, levelsPath, err)) return 1;
    if (std::string error = events.UpdateEvent(*row, level); !error.empty()) {
        err << "event not changed: " << error << "\n";
        return 1;
    }
    std::string list;
    for (const std::string& field : changed) list += (list.empty() ? "" : ", ") + field;
    out << "changed " << list << " of ";
    Describe(*events.Find(id), static_cast<std::int64_t>(std::time(nullptr)), out);
    return 0;
}

int AdminCommands::EndEvent(GameServer& server, std::int64_t id, std::ostream& out,
                            std::ostream& err) {
    EventRow ended;
    if (std::string error = server.Dispatcher().Events().EndEvent(id, ended); !error.empty()) {
        err << "event not ended: " << error << "\n";
        return 1;
    }
    out << "ended ";
    // The event's own end serves as the current time, so the status shown is the one at the moment
    // it ended.
    Describe(ended, ended.timeEnd, out);
    return 0;
}

}  // namespace Korvane::Cryptsum::Server

#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

namespace Korvane::Cryptsum::Server {

class GameServer;

/// The admin command line's actions on an opened server (no HTTP involved).
/// Each returns the process exit code and writes its result to `out` and
/// its problems to `err`.
class AdminCommands {
  public:
    /// Reads the password from the first line of `in`; never echoes it.
    static int AddAccount(GameServer& server, const std::string& name, std::istream& in,
                          std::ostream& out, std::ostream& err);

    /// An event's fields as typed on the command line; unset ones are not
    /// given. Times are seconds since 1970 or ISO 8601 with a zone; an end of
    /// "none" or "0" means no end.
    struct EventFields {
        std::optional<std::string> name;
        std::optional<std::string> level;
        std::optional<std::string> start;
        std::optional<std::string> end;
        std::optional<std::string> code;
        std::optional<std::string> description;
    };
    /// Prints the new event's id alone on standard output (for scripts) and
    /// the event as stored on `err`. The level must be named in the level
    /// table at `levelsPath`.
    static int AddEvent(GameServer& server, const EventFields& fields,
                        const std::string& levelsPath, std::ostream& out, std::ostream& err);
    /// An event with its times already in seconds, for programs that add
    /// events directly (tests, tools). The level is not checked against a
    /// level table.
    struct NewEvent {
        std::string name;
        std::string level;
        std::int64_t start = 0;
        std::int64_t end = 0;
        std::string code;
        std::string description;
    };
    /// Prints the new event's id on its own line.
    static int AddEvent(GameServer& server, const NewEvent& event, std::ostream& out,
                        std::ostream& err);
    /// One line per event, newest start first.
    static int ListEvents(GameServer& server, std::ostream& out);
    /// Changes the given fields of event `id` and prints what changed and the
    /// event as stored.
    static int EditEvent(GameServer& server, std::int64_t id, const EventFields& fields,
                         const std::string& levelsPath, std::ostream& out, std::ostream& err);
    /// Ends a running event now and prints it.
    static int EndEvent(GameServer& server, std::int64_t id, std::ostream& out, std::ostream& err);
};

}  // namespace Korvane::Cryptsum::Server

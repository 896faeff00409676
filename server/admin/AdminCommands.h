#pragma once

#include <cstdint>
#include <iosfwd>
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
};

}  // namespace Korvane::Cryptsum::Server

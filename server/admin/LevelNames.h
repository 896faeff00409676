#pragma once

#include <optional>
#include <set>
#include <string>

namespace Korvane::Cryptsum::Server {

/// The names of the game's levels, read from the level table the game ships
/// (data/levels.json: {"Levels": [{"Name": ...}, ...]}). The admin commands
/// check an event's level against it, so that an event cannot name a level
/// no game can start. Reading the table as JSON keeps the server free of the
/// game's libraries.
class LevelNames {
  public:
    /// The installed game's table beside this program (../share/cryptsum/
    /// data/levels.json) when there is one, else the source tree's.
    static std::string DefaultPath();

    /// The names in the table at `path`; empty with `error` set when it
    /// cannot be read or holds no level names.
    static std::optional<std::set<std::string>> Load(const std::string& path, std::string& error);
};

}  // namespace Korvane::Cryptsum::Server

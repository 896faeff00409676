#pragma once

#include <iosfwd>
#include <string>

namespace Korvane::Cryptsum::Server {

class GameServer;

/// The push command line's actions on an opened server.
class PushAdmin {
  public:
    /// Sends a message to a topic ("all" or "/topics/all") and prints how many
    /// devices it reached: the devices following the topic now, each of which
    /// gets it at its next fetch. Returns the exit code.
    static int Send(GameServer& server, const std::string& topic, const std::string& title,
                    const std::string& body, std::ostream& out, std::ostream& err);
};

}  // namespace Korvane::Cryptsum::Server

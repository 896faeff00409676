#pragma once

namespace Korvane::Cryptsum::Server {

/// The cryptsum-server command line: serving (the default) and the admin
/// subcommands. Settings come from a settings file (--config), environment
/// variables (CRYPTSUM_SERVER_*) and flags, flags taking precedence.
class ServerCli {
  public:
    static int Run(int argc, char** argv);
};

}  // namespace Korvane::Cryptsum::Server

#include "server/admin/AdminCommands.h"

#include <istream>
#include <ostream>

#include "server/GameServer.h"
#include "server/security/Secrets.h"
#include "server/tasks/TaskDispatcher.h"

namespace Korvane::Cryptsum::Server {

int AdminCommands::AddAccount(GameServer& server, const std::string& name, std::istream& in,
                              std::ostream& out, std::ostream& err) {
    std::string password;
    std::getline(in, password);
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

}  // namespace Korvane::Cryptsum::Server

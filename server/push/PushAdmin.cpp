/*
 * Passes one message to the server's PushService and reports the outcome as a line of text and an
 * exit code, 1 when refused.
 */
#include "server/push/PushAdmin.h"

#include <ostream>

#include "server/GameServer.h"
#include "server/push/PushService.h"
#include "server/tasks/TaskDispatcher.h"

namespace Korvane::Cryptsum::Server {

int PushAdmin::Send(GameServer& server, const std::string& topic, const std::string& title,
                    const std::string& body, std::ostream& out, std::ostream& err) {
    const PushService::Sent sent = server.Dispatcher().Push().Send(topic, title, body);
    if (sent.id == 0) {
        err << "message not sent: " << sent.error << "\n";
        return 1;
    }
    // Send accepted the same text through TopicName, so the optional holds a name here.
    out << "message " << sent.id << " sent to topic " << *PushService::TopicName(topic)
        << ": reached " << sent.devices << (sent.devices == 1 ? " device" : " devices") << "\n";
    return 0;
}

}  // namespace Korvane::Cryptsum::Server

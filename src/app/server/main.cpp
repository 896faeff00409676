// cryptsum-server: the game server and its admin command line.
#include "app/VersionOption.h"
#include "server/ServerCli.h"

int main(int argc, char** argv) {
    using namespace Korvane::Cryptsum;
    if (AnswerVersion(argc, argv, "cryptsum-server")) return 0;
    int result = Server::ServerCli::Run(argc, argv);
    if (AsksForHelp(argc, argv)) ListVersionOption();
    return result;
}

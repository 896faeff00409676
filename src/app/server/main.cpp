// cryptsum-server: the game server and its admin command line.
#include "server/ServerCli.h"

int main(int argc, char** argv) {
    return Korvane::Cryptsum::Server::ServerCli::Run(argc, argv);
}

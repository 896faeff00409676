/*
 * Returns 0 when AnswerVersion takes the call; otherwise returns DesignerApp's result, listing the
 * version option after help.
 */
#include <iostream>

#include "DesignerApp.h"
#include "app/VersionOption.h"

int main(int argc, char** argv) {
    using namespace Korvane::Cryptsum;
    if (AnswerVersion(argc, argv, "cryptsum-designer")) return 0;
    int result = DesignerApp::Main(argc, argv, std::cout, std::cerr);
    if (AsksForHelp(argc, argv)) ListVersionOption();
    return result;
}

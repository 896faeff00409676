// --version for the programs whose command line lives in a library: answered
// here before the library parses, and listed after the library's --help.
#pragma once

#include <iostream>
#include <string_view>

#include "cryptsum/Version.h"

namespace Korvane::Cryptsum {

// True when the command line was only --version (then the version is printed);
// after the library's own --help, ListVersionOption adds the line for it.
inline bool AnswerVersion(int argc, char** argv, std::string_view program) {
    if (argc != 2 || std::string_view(argv[1]) != "--version") return false;
    std::cout << program << ' ' << kVersion << '\n';
    return true;
}

inline bool AsksForHelp(int argc, char** argv) {
    return argc == 2 &&
           (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h");
}

inline void ListVersionOption() {
    std::cout << "  --version                   Print the version and exit\n";
}

}  // namespace Korvane::Cryptsum

#include <iostream>

#include "DesignerApp.h"

int main(int argc, char** argv) {
    return Korvane::Cryptsum::DesignerApp::Main(argc, argv, std::cout, std::cerr);
}

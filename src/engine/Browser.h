#pragma once

#include <memory>
#include <string>

namespace engine {

// The system browser: opens an address outside the game. There is always a
// current one; until the platform installs its own it opens nothing and says so.
class Browser {
  public:
    virtual ~Browser() = default;
    // True when the address was handed to the system's URL handler.
    virtual bool Open(const std::string& url) = 0;

    static Browser& Current();
    // nullptr restores the one that opens nothing.
    static void SetCurrent(std::shared_ptr<Browser> browser);
};

}  // namespace engine

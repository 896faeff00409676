#pragma once

#include <string>

#include "engine/Behaviour.h"

// Opens links in the system browser, for buttons and links in text. Only web
// addresses (http and https, with a host) are opened; anything else (a file, a
// script, another program's scheme) is refused with a log line, since a link's
// text may come from the server.
class OpenURL : public engine::Behaviour {
  public:
    // True when the address was handed to the browser.
    static bool OpenWebsite(const std::string& url);
    // True for an http or https address with a host, as the URL parser reads it.
    static bool IsWebAddress(const std::string& url);
};

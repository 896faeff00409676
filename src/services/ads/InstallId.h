#pragma once

#include <string>

// A random identifier of this installation of the game, made the first time it
// is asked for and kept in the preference store. It stands for the device where
// a service wants one (the advertising provider's user id) without reading any
// hardware identifier. Erasing every preference makes a new one.
class InstallId {
  public:
    static constexpr const char* kPreferenceKey = "InstallId";

    // 32 lowercase hexadecimal digits (128 random bits).
    static std::string Get();
    // True for a text of that form.
    static bool IsWellFormed(const std::string& id);
};

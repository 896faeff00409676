#pragma once

#include <memory>

#include "engine/Browser.h"
#include "engine/ShareSheet.h"

namespace platform::sdl {

// The desktop's URL handler (SDL's URL opening: xdg-open and its kin). It
// opens what it is given; the game's links check the address first.
class SdlBrowser final : public engine::Browser {
  public:
    bool Open(const std::string& url) override;
};

// On a desktop the share sheet is the clipboard: the texts, one per line, are
// put there for the player to paste, and the game says so. Supported while
// SDL's video is up (the clipboard belongs to the window system).
class ClipboardShareSheet final : public engine::ShareSheet {
  public:
    bool IsSupported() const override;
    void Share(const std::vector<std::string>& texts, std::function<void(bool)> done) override;
    std::string Confirmation() const override { return "Invitation copied"; }
};

// Installs both as the engine's current ones while the window is open, and
// puts back the ones before when it closes.
class DesktopShell {
  public:
    DesktopShell();
    ~DesktopShell();
    DesktopShell(const DesktopShell&) = delete;
    DesktopShell& operator=(const DesktopShell&) = delete;
};

}  // namespace platform::sdl

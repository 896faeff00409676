/*
 * Connects the engine's browser and share sheet to SDL, installing both for the lifetime of a
 * DesktopShell.
 */
#include "platform/sdl/DesktopShell.h"

#include <SDL.h>
#include <spdlog/spdlog.h>

namespace platform::sdl {

bool SdlBrowser::Open(const std::string& url) {
    if (SDL_OpenURL(url.c_str()) != 0) {
        spdlog::warn("the desktop could not open a link: {}", SDL_GetError());
        return false;
    }
    return true;
}

bool ClipboardShareSheet::IsSupported() const {
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

void ClipboardShareSheet::Share(const std::vector<std::string>& texts,
                                std::function<void(bool)> done) {
    std::string text;
    for (const std::string& t : texts) {
        // The newline goes in only once there is text, so "a" and "b" give two lines with none
        // trailing, and leading empty texts add no blank line.
        if (!text.empty()) text += '\n';
        text += t;
    }
    const bool ok = IsSupported() && SDL_SetClipboardText(text.c_str()) == 0;
    if (!ok) spdlog::warn("the clipboard did not take the text: {}", SDL_GetError());
    // The callback is optional and runs before Share returns, on failure too.
    if (done) done(ok);
}

DesktopShell::DesktopShell() {
    engine::Browser::SetCurrent(std::make_shared<SdlBrowser>());
    engine::ShareSheet::SetCurrent(std::make_shared<ClipboardShareSheet>());
}

DesktopShell::~DesktopShell() {
    engine::Browser::SetCurrent(nullptr);
    engine::ShareSheet::SetCurrent(nullptr);
}

}  // namespace platform::sdl

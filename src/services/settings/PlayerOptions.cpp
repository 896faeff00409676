/*
 * Keeps on/off choices in the preference store as text, and lets F11 flip the display through
 * SetFullscreen, so the stored choice changes along with the screen.
 */
#include "services/settings/PlayerOptions.h"

#include "engine/Input.h"
#include "engine/Screen.h"
#include "framework/core/PlayerController.h"

using Korvane::Selvo::PlayerController;

bool PlayerOptions::IsOn(const char* key) {
    // Any stored text other than exactly "ON" reads as off.
    return PlayerController::HasKey(key) && PlayerController::GetPref(key) == "ON";
}

void PlayerOptions::Store(const char* key, bool on) {
    PlayerController::Set(key, on ? "ON" : "OFF");
}

void PlayerOptions::SetFullscreen(bool on) {
    Store(kFullscreen, on);
    engine::Screen::setFullScreen(on);
}

void FullscreenKey::Update() {
    if (engine::Input::GetKeyDown(engine::KeyCode::F11))
        PlayerOptions::SetFullscreen(!engine::Screen::fullScreen());
}

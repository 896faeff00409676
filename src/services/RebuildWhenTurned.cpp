/*
 * Compares the window's shape with the remembered one each frame and reloads the scene when they
 * differ.
 */
#include "services/RebuildWhenTurned.h"

#include "engine/SceneManager.h"
#include "engine/Screen.h"

bool RebuildWhenTurned::IsLandscape() {
    // A square window counts as portrait.
    return engine::Screen::width() > engine::Screen::height();
}

void RebuildWhenTurned::Update() {
    if (IsLandscape() == landscape) return;
    // Stored before the load, so a further Update on this object does not ask for the scene again.
    landscape = IsLandscape();
    engine::SceneManager::LoadScene(scene);
}

#pragma once

#include "engine/GameObject.h"

namespace Korvane::Cryptsum {

// The world behind the main menu: the screen's camera looking down a dark
// corridor lit by a flickering red light, with mummies marching towards the
// player in a loop. `camera` is the screen's "Main Camera". In a landscape
// window the camera turns so that the march comes down the left half, beside
// the level list.
void BuildMenuWorld(engine::GameObject& camera, bool landscape);

}  // namespace Korvane::Cryptsum

#pragma once

namespace engine {
class Scene;
}

namespace platform::sdl::testing {

// A battle-like scene for looking at the renderer without the game: a torch-lit
// corridor with fog, arches and the exit door, monsters in each pose with
// outlines, hit glow and dissolve, a lightning strike and a shockwave, and an
// interface with a question panel, a radial timer and a keypad. The monster
// count is the number of walking monsters spread down the corridor.
void BuildDemoScene(engine::Scene& scene, int monsters);

}  // namespace platform::sdl::testing

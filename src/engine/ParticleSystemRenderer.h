#pragma once

#include "engine/Renderer.h"

namespace engine {

// The materials a particle system's particles are drawn with.
class ParticleSystemRenderer : public Renderer {};

}  // namespace engine

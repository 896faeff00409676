#pragma once

#include "engine/Behaviour.h"

namespace engine {

// Clips the elements below it to its rectangle: the renderer draws only inside
// it, and pointers outside it do not reach the elements below it.
class RectMask2D : public Behaviour {};

}  // namespace engine

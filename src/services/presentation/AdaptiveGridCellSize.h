#pragma once

#include "engine/Behaviour.h"

// Has the grid layout on the same object work out its layout input again
// (horizontal, then vertical) once at start, so a grid whose cells were sized
// while the scene was built is measured with them before it is first drawn.
class AdaptiveGridCellSize : public engine::Behaviour {
  protected:
    void Start() override;
};

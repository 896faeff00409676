#pragma once

#include <string>

#include "engine/Renderer.h"

namespace engine {

class Animator;

// Draws an animated mesh (by asset name); the pose comes from the Animator on
// the same object or an ancestor, which the renderer reads.
class SkinnedMeshRenderer : public Renderer {
  public:
    const std::string& mesh() const { return mesh_; }
    void setMesh(std::string name) { mesh_ = std::move(name); }
    // The animator whose state poses this mesh, or null.
    Animator* animator() const;

  private:
    std::string mesh_;
};

}  // namespace engine

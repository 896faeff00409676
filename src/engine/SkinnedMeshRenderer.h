#pragma once

#include <string>

#include "engine/Renderer.h"

namespace engine {

class Animator;

// Draws an animated mesh (by asset name): a monster figure unless its role is
// declared otherwise. The figure's pose is the renderer's figurePose(); the
// Animator on the same object or an ancestor times the motion.
class SkinnedMeshRenderer : public Renderer {
  public:
    SkinnedMeshRenderer() : Renderer(RenderRole::MonsterBody) {}
    const std::string& mesh() const { return mesh_; }
    void setMesh(std::string name) { mesh_ = std::move(name); }
    // The animator whose state poses this mesh, or null.
    Animator* animator() const;

  private:
    std::string mesh_;
};

}  // namespace engine

#pragma once

#include <string>

#include "engine/Renderer.h"

namespace engine {

// Draws a static mesh (by asset name, or a built-in shape: "Cube", "Quad",
// "Plane", "Sphere") with its materials at the object's transform, as its
// declared role() says (a plain surface by default).
class MeshRenderer : public Renderer {
  public:
    const std::string& mesh() const { return mesh_; }
    void setMesh(std::string name) { mesh_ = std::move(name); }

  private:
    std::string mesh_ = "Cube";
};

}  // namespace engine

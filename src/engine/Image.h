#pragma once

#include <string>

#include "engine/DrawRoles.h"
#include "engine/Graphic.h"

namespace engine {

// A sprite (by asset name; empty = a plain rectangle of the colour) drawn in
// the rectangle. Filled images show only fillAmount of the sprite, revealed
// along the fill method from the fill origin.
class Image : public Graphic {
  public:
    enum class Type { Simple, Sliced, Tiled, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
    // Fill origins: Horizontal 0 = left, 1 = right; Vertical 0 = bottom, 1 = top;
    // radial ones 0..3 = bottom, left/right, top, ... as the renderer documents.

    const std::string& sprite() const { return sprite_; }
    void setSprite(std::string name) { sprite_ = std::move(name); }
    Type type() const { return type_; }
    void setType(Type t) { type_ = t; }
    float fillAmount() const { return fillAmount_; }
    // Clamped to [0, 1].
    void setFillAmount(float amount);
    FillMethod fillMethod() const { return fillMethod_; }
    void setFillMethod(FillMethod m) { fillMethod_ = m; }
    int fillOrigin() const { return fillOrigin_; }
    void setFillOrigin(int origin) { fillOrigin_ = origin; }
    bool fillClockwise() const { return fillClockwise_; }
    void setFillClockwise(bool v) { fillClockwise_ = v; }
    bool preserveAspect() const { return preserveAspect_; }
    void setPreserveAspect(bool v) { preserveAspect_ = v; }
    // How the interface draws it (see ImageRole); by its sprite unless declared.
    ImageRole role() const { return role_; }
    void setRole(ImageRole role) { role_ = role; }

  private:
    std::string sprite_;
    Type type_ = Type::Simple;
    float fillAmount_ = 1.0f;
    FillMethod fillMethod_ = FillMethod::Radial360;
    int fillOrigin_ = 0;
    bool fillClockwise_ = true;
    bool preserveAspect_ = false;
    ImageRole role_ = ImageRole::Sprite;
};

}  // namespace engine

#pragma once

#include "engine/Behaviour.h"
#include "engine/Color.h"

namespace engine {

// A light at its object's transform (directional lights shine along forward).
class Light : public Behaviour {
  public:
    enum class Type { Point, Directional, Spot };

    Type type() const { return type_; }
    void setType(Type t) { type_ = t; }
    const Color& color() const { return color_; }
    void setColor(const Color& c) { color_ = c; }
    float intensity() const { return intensity_; }
    void setIntensity(float v) { intensity_ = v < 0.0f ? 0.0f : v; }
    // Reach of point and spot lights, world units.
    float range() const { return range_; }
    void setRange(float v) { range_ = v; }
    // Full cone angle of a spot light, degrees.
    float spotAngle() const { return spotAngle_; }
    void setSpotAngle(float v) { spotAngle_ = v; }

  private:
    Type type_ = Type::Point;
    Color color_ = Color::white();
    float intensity_ = 1.0f;
    float range_ = 10.0f;
    float spotAngle_ = 30.0f;
};

}  // namespace engine

#pragma once

#include <optional>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/Ray.h"
#include "engine/Transform.h"

// The outline a monster figure covers on screen, for picking. The figure is a
// flat cut-out standing on the monster's position, turned about the vertical
// to face the camera and scaled with the monster; in figure space x runs to its
// right and y up from its feet (2 units tall standing). The parts are the
// walking figure's legs, trunk, arms and head with their outline, a little
// grown to cover the walk's bob and sway.
namespace MonsterSilhouette {

// True when the figure-space point lies on the figure.
bool Contains(glm::vec2 figurePoint);

// A rectangle in figure units.
struct Bounds {
    glm::vec2 min, max;
    glm::vec2 center() const { return (min + max) * 0.5f; }
    glm::vec2 size() const { return max - min; }
};
// The smallest rectangles holding the body (legs, trunk and head) and the arms
// held out beside it: together they hold the whole silhouette, and pick boxes
// fitted to them leave the floor beside the legs and above the arms free.
Bounds BodyBounds();
Bounds ArmsBounds();

// Where the ray crosses the figure's plane for a monster whose root is
// `root`, seen from `cameraPosition`: the distance along the ray when that
// point lies on the figure, nothing when the ray passes beside it.
std::optional<float> RayDistance(const engine::Ray& ray, const engine::Transform& root,
                                 glm::vec3 cameraPosition);

}  // namespace MonsterSilhouette

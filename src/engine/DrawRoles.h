#pragma once

#include <cstdint>

namespace engine {

// What a world renderer stands for, so that the world is drawn by what an
// object is declared to be and never by its name: renaming an object in a
// scene does not change how it looks. Declared where the object is made.
enum class RenderRole : uint8_t {
    // Its mesh, shaded as its material declares (the default).
    Surface,
    // The exit door: the door mesh (fitted into the box when the renderer's
    // mesh is a box), showing the light beyond it once its animator has left
    // its entry (closed) state.
    Door,
    // A monster drawn as a figure facing the camera, in the pose its renderer
    // carries (the default of a SkinnedMeshRenderer).
    MonsterBody,
    // A monster's eyes: drawn by the monster's figure (its colour and whether
    // its object is active), never on their own.
    MonsterEyes,
    // Colours a particle or visual effect; the effect draws, the mesh does not.
    Effect,
};

// The pose a monster figure is drawn in. The monster's own code sets it at
// the moments its state changes; the renderer only reads it (the figure's
// animator still times the motion within the pose).
enum class FigurePose : uint8_t { Walk, Knockback, Attack, Victory, Defeated };

// How the interface draws an image, whatever it is called.
enum class ImageRole : uint8_t {
    // The shape its sprite names; a plain rectangle without one (the default).
    Sprite,
    // A raised rounded key, whatever the sprite.
    Key,
    // A tick, as on a toggle.
    Check,
    // Laid over the image beneath it (its parent's), in that image's shape: a
    // key's press or flash.
    Overlay,
};

}  // namespace engine

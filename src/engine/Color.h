#pragma once

#include <glm/vec4.hpp>

namespace engine {

// Colours are linear RGBA with components 0..1; .r .g .b .a name the channels.
using Color = glm::vec4;

namespace colors {
inline constexpr Color white{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color black{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color clear{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Color red{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color green{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color blue{0.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color yellow{1.0f, 0.92f, 0.016f, 1.0f};
inline constexpr Color grey{0.5f, 0.5f, 0.5f, 1.0f};
}  // namespace colors

}  // namespace engine

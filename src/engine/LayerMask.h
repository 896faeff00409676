#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

// A set of the 32 object layers as a bit mask, plus the process-wide table of
// layer names. Layer 0 is "Default", 1 "TransparentFX", 2 "Ignore Raycast",
// 4 "Water" and 5 "UI"; the game names its own layers with SetLayerName at
// start-up. The table lives for the process.
struct LayerMask {
    static constexpr int kLayerCount = 32;
    static constexpr int kDefault = 0;
    static constexpr int kIgnoreRaycast = 2;
    static constexpr int kUI = 5;

    uint32_t value = 0;

    constexpr LayerMask() = default;
    constexpr explicit LayerMask(uint32_t bits) : value(bits) {}

    static constexpr LayerMask Everything() { return LayerMask(0xFFFFFFFFu); }
    static constexpr LayerMask Nothing() { return LayerMask(0u); }
    // Every layer but "Ignore Raycast": what a ray cast hits when no mask is given.
    static constexpr LayerMask DefaultRaycastLayers() { return LayerMask(~(1u << kIgnoreRaycast)); }
    static constexpr LayerMask Of(int layer) {
        return (layer >= 0 && layer < kLayerCount) ? LayerMask(1u << layer) : LayerMask();
    }

    constexpr bool Contains(int layer) const {
        return layer >= 0 && layer < kLayerCount && (value & (1u << layer)) != 0;
    }

    // The mask of the named layers; unknown names add nothing.
    static LayerMask GetMask(std::initializer_list<std::string_view> names);
    template <typename... Names>
    static LayerMask GetMask(const Names&... names) {
        return GetMask({std::string_view(names)...});
    }

    // The layer of a name, or -1 when no layer has it.
    static int NameToLayer(std::string_view name);
    // The name of a layer, or "" when it has none (or is out of range).
    static std::string LayerToName(int layer);
    // Names a layer (0..31); an empty name removes it. Ignores other layers.
    static void SetLayerName(int layer, std::string_view name);

    friend constexpr LayerMask operator|(LayerMask x, LayerMask y) {
        return LayerMask(x.value | y.value);
    }
    friend constexpr bool operator==(LayerMask, LayerMask) = default;
};

}  // namespace engine

#pragma once

#include "engine/Color.h"

namespace engine {

class Scene;

// Fog and ambient light of the active scene. Each scene starts with the
// defaults below (fog off); a scene builder or the scene's components change
// them, and they go with the scene when another one loads.
class RenderSettings {
  public:
    enum class FogMode { Linear, Exponential, ExponentialSquared };

    struct Values {
        bool fog = false;
        Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
        FogMode fogMode = FogMode::Exponential;
        float fogDensity = 0.01f;
        float fogStartDistance = 0.0f;
        float fogEndDistance = 300.0f;
        Color ambientLight{0.2f, 0.2f, 0.2f, 1.0f};
    };

    static bool fog() { return Current().fog; }
    static void setFog(bool on) { Current().fog = on; }
    static Color fogColor() { return Current().fogColor; }
    static void setFogColor(const Color& c) { Current().fogColor = c; }
    static FogMode fogMode() { return Current().fogMode; }
    static void setFogMode(FogMode m) { Current().fogMode = m; }
    static float fogDensity() { return Current().fogDensity; }
    // Negative densities become 0.
    static void setFogDensity(float d) { Current().fogDensity = d < 0.0f ? 0.0f : d; }
    static float fogStartDistance() { return Current().fogStartDistance; }
    static void setFogStartDistance(float d) { Current().fogStartDistance = d; }
    static float fogEndDistance() { return Current().fogEndDistance; }
    static void setFogEndDistance(float d) { Current().fogEndDistance = d; }
    static Color ambientLight() { return Current().ambientLight; }
    static void setAmbientLight(const Color& c) { Current().ambientLight = c; }

    // The active scene's values (created with defaults on first use).
    static Values& Current();
    // The values of a given loaded scene.
    static Values& Of(Scene& scene);
};

}  // namespace engine

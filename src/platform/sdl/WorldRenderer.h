#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/CameraView.h"
#include "platform/sdl/DrawList.h"
#include "platform/sdl/MeshLibrary.h"
#include "platform/sdl/MonsterFigure.h"

namespace engine {
class Component;
class Camera;
class Light;
class MeshRenderer;
class SkinnedMeshRenderer;
class Material;
class Renderer;
class ParticleSystem;
class VisualEffect;
class GameObject;
}  // namespace engine

namespace platform::sdl {

// Draws the world through the scene's main camera with SDL's triangle drawing:
// the renderers' built-in meshes lit per vertex by the scene's lights and
// ambient colour, fogged by distance, clipped at the near plane and painted
// back to front; monsters as figures facing the camera; particle and visual
// effects. What a renderer is drawn as comes from its declared role and its
// material's declared shading, never from names. It only reads the scene. Placed geometry is cached
// per renderer until its transform changes, and the vertex buffers are kept between frames, so
// steady play allocates nothing.
class WorldRenderer {
  public:
    explicit WorldRenderer(SDL_Renderer* renderer);

    // Draws the frame's world into the current render target of outputWidth x
    // outputHeight pixels through `camera` (the main camera when null). Does
    // nothing without an enabled camera.
    void Draw(int outputWidth, int outputHeight, engine::Camera* camera = nullptr);
    // The same, recorded into `out` (after what it holds) instead of drawn.
    void Record(int outputWidth, int outputHeight, DrawList& out, engine::Camera* camera = nullptr);

    // Triangles submitted by the last Draw (for measurements).
    size_t triangleCount() const { return ordered_.size() / 3; }

  private:
    struct LightInfo {
        int type = 0;  // 0 point, 1 directional, 2 spot
        glm::vec3 position{0.0f};
        glm::vec3 direction{0.0f, 0.0f, 1.0f};
        glm::vec3 color{1.0f};
        float range = 10.0f;
        float cosHalfAngle = 0.0f;
    };
    struct PlacedFace {
        glm::vec3 p[3];
        glm::vec3 centre;  // of the cell the triangle belongs to
        glm::vec3 normal;
        SurfaceRole role;
        bool twoSided;
        uint8_t layer;
        // The cell of the face it belongs to (for the surface's tiles).
        uint16_t face = 0, cu = 0, cv = 0, nu = 1, nv = 1;
    };
    // The light a face takes (at its cell's centre, on its side facing the
    // camera) and its fog; a negative fog: not known yet.
    struct FaceLight {
        glm::vec3 irradiance{0.0f};
        float fog = -1.0f;
    };
    struct Span {
        float depth;
        uint32_t start;
        uint32_t count;
        // A figure's: drawn in runs of its own, never shared with the
        // scenery beside it in depth order (it moves every frame, and a run
        // that changes redraws its whole box).
        bool alone = false;
        // A figure drawn as its pieces (an index into figures_), with no
        // triangles of its own.
        int32_t figure = -1;
    };
    // A figure's pieces on screen, recorded as convex fills in its place in
    // depth order.
    struct ScreenPiece {
        uint32_t first, count;  // corners in piecePoints_
        SDL_Color color;
        bool smooth;  // the outline's: opaque with smooth edges
    };
    struct ScreenFigure {
        uint32_t first, count;  // in screenPieces_
    };
    struct Placed {
        glm::mat4 matrix{0.0f};
        const Mesh* mesh = nullptr;
        std::vector<PlacedFace> faces;
        uint64_t lastFrame = 0;
        // Each face's light, kept while the lights, fog and camera position
        // (lightKey_) stay as they were: steady scenery is lit once.
        std::vector<FaceLight> light;
        uint64_t lightKey = 0;
        // A sphere round the placed faces, to skip a small object out of view
        // without looking at its faces.
        glm::vec3 centre{0.0f};
        float radius = 0.0f;
        // What the renderer gave the frame last time (its projected triangles
        // and their spans, starts counted from its first vertex), kept while
        // the view, the light, the fog and its style give the same key:
        // steady scenery is projected once, not every frame.
        uint64_t drawnKey = 0;
        std::vector<SDL_Vertex> drawnVertices;
        std::vector<Span> drawnSpans;
        bool hasFlame = false;                 // faces whose colour follows the flicker
        std::vector<uint16_t> cellsU, cellsV;  // the tiled faces' widths in cells
    };
    struct Surface {
        glm::vec4 body, accent, dark, flame, emission;
        bool unlit = false;
        float variation = 0.04f;
    };
    // What one renderer's faces share in a frame: its surface colours, the
    // flame's flicker, its tiles' scroll and the seed that shades them.
    struct FaceStyle {
        Surface surface;
        float flicker = 1.0f;
        glm::vec2 offset{0.0f};
        uint32_t seed = 0;
    };
    struct EffectClock {
        size_t events = 0;
        float start = 0.0f;
        uint64_t lastFrame = 0;
    };

    // Collects this frame's lights, renderers and effects on active objects
    // by walking the loaded scenes (into kept lists: no allocation).
    void Gather();
    void Visit(engine::GameObject& object);
    void GatherLights();
    uint64_t LightKey() const;
    // A hash of the projection: the camera's view, its lens and the target's size.
    uint64_t ViewKey() const;
    glm::vec3 Irradiance(const glm::vec3& p, const glm::vec3& n) const;
    float FogFactor(float distance) const;
    Surface ReadSurface(const engine::Material* material) const;

    // Draws a renderer as its role declares: a mesh, a door, a monster figure,
    // or nothing (what the figure or an effect draws instead).
    void DrawRenderer(engine::Renderer& renderer, const std::string& meshName);
    void DrawMesh(engine::Renderer& renderer, std::string_view meshName);
    Placed& Place(engine::Renderer& renderer, const Mesh& mesh);
    // Projects a placed mesh's faces (and a flame's halo) into this frame's
    // triangles.
    void EmitMesh(Placed& placed, const Mesh& mesh, const FaceStyle& style);
    // True when the sphere lies wholly outside the camera's view.
    bool OutOfView(const glm::vec3& centre, float radius) const;
    // The colours, flicker and tile scroll of one renderer's faces this frame.
    FaceStyle StyleFor(engine::Renderer& renderer) const;
    // A face's colour before light (tile shade included), whether light
    // touches it and what it emits.
    glm::vec4 FaceAlbedo(const PlacedFace& face, const FaceStyle& style, bool& lit,
                         glm::vec4& emission) const;
    void EmitFace(const PlacedFace& face, const FaceStyle& style, bool group, FaceLight& light);
    void DrawFlameHalo(const Placed& placed, const FaceStyle& style);
    // What the monster figure shows, read off the renderer, its materials,
    // its animator and its eyes.
    MonsterLook LookOf(engine::Renderer& renderer) const;
    void DrawMonster(engine::Renderer& renderer);
    void DrawParticles(engine::ParticleSystem& system);
    void DrawVisualEffect(engine::VisualEffect& effect);
    // Draws an effect by the first style word found in either name.
    void DrawEffect(std::string_view styleA, std::string_view styleB, engine::GameObject& object,
                    float time, float lifetime, const glm::vec4& color, uint32_t seed);
    void DrawLightning(const glm::vec3& at, float time, float lifetime, const glm::vec4& color,
                       uint32_t seed, float scale);
    void DrawRing(const glm::vec3& at, float radius, float width, const glm::vec4& color);
    void DrawSparks(const glm::vec3& at, float time, float lifetime, const glm::vec4& color,
                    uint32_t seed, float scale);

    // Emits a triangle with per-vertex colours; clipped and projected. With
    // group false it becomes its own span at its mean depth, or at its
    // farthest point with farthest set.
    void Triangle(const glm::vec3 (&p)[3], const glm::vec4 (&c)[3], bool group = false,
                  bool farthest = false);
    // The same for points already in the camera's space.
    void CameraTriangle(const glm::vec3 (&p)[3], const glm::vec4 (&c)[3], bool group = false,
                        bool farthest = false);
    // A flat screen-facing quad ribbon segment between two world points.
    void Beam(const glm::vec3& a, const glm::vec3& b, float width, const glm::vec4& color);
    void BeginGroup() { groupStart_ = static_cast<uint32_t>(staged_.size()); }
    void EndGroup(float depth, bool alone = false);
    void Flush();

    SDL_Renderer* renderer_;
    DrawList* out_ = nullptr;  // what Record records into
    DrawList own_;             // Draw's
    int width_ = 0;
    int height_ = 0;
    engine::CameraView view_;
    glm::mat4 worldToCamera_{1.0f};
    float tanHalf_ = 1.0f;
    float aspect_ = 1.0f;
    uint64_t frame_ = 0;
    float time_ = 0.0f;

    bool fog_ = false;
    int fogMode_ = 1;
    glm::vec3 fogColor_{0.0f};
    float fogDensity_ = 0.0f, fogStart_ = 0.0f, fogEnd_ = 300.0f;
    glm::vec3 ambient_{0.2f};
    std::vector<LightInfo> lights_;
    // A hash of everything a face's light and fog depend on besides the face:
    // the lights, ambient light, fog and the camera's position.
    uint64_t lightKey_ = 0;
    uint64_t viewKey_ = 0;

    struct Found {
        std::vector<engine::Light*> lights;
        std::vector<engine::MeshRenderer*> meshes;
        std::vector<engine::SkinnedMeshRenderer*> skinned;
        std::vector<engine::ParticleSystem*> particles;
        std::vector<engine::VisualEffect*> effects;
    } found_;
    // What each exact class of component the walk meets is drawn as (one of
    // Found's lists, or none), found out once per class.
    enum class Drawn : uint8_t { Mesh, Skinned, Light, Particles, Effect, None };
    Drawn DrawnAs(engine::Component* component);
    std::vector<std::pair<const std::type_info*, Drawn>> drawnAs_;
    std::unordered_map<uint64_t, Placed> placed_;
    std::unordered_map<uint64_t, EffectClock> effectClocks_;
    std::vector<SDL_Vertex> staged_;
    std::vector<SDL_Vertex> ordered_;
    std::vector<Span> spans_;
    // Flush's depth order: each span's far-to-near key and its index.
    struct SpanOrder {
        uint64_t key;
        uint32_t index;
    };
    std::vector<SpanOrder> spanOrder_;
    // Where in ordered_ a run must end: the ends of the spans standing alone,
    // then a guard past any index.
    std::vector<size_t> breaks_;
    std::vector<FigureTriangle> figure_;
    FigurePieces figurePieces_;
    std::vector<SDL_FPoint> piecePoints_;
    std::vector<ScreenPiece> screenPieces_;
    std::vector<ScreenFigure> figures_;
    // Where in ordered_ each figure drawn as pieces comes (vertex index,
    // figure), in order.
    std::vector<std::pair<size_t, int32_t>> figureAt_;
    std::vector<std::pair<float, uint32_t>> groupOrder_;
    uint32_t groupStart_ = 0;
};

}  // namespace platform::sdl

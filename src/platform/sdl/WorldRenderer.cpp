/*
 * Paints the 3D scene without a depth buffer: shapes are collected with a depth each, sorted far
 * to near and painted over one another. Record drives a frame: it clears the frame's buffers,
 * copies the camera, fog and ambient values into members, walks the object tree once, hashes view
 * and lighting into keys, then lets meshes, monsters, particles and effects add vertices to
 * staged_ and sortable spans to spans_. Flush orders the spans and writes them to the display list
 * in out_. Mesh geometry, face lighting and projected triangles are kept per renderer and reused
 * while their keys match. The drawing methods read members that Record has set for the frame, so
 * they depend on its order of steps.
 */
#include "platform/sdl/WorldRenderer.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <string_view>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/mat3x3.hpp>

#include "engine/Animator.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Light.h"
#include "engine/Material.h"
#include "engine/MeshRenderer.h"
#include "engine/ParticleSystem.h"
#include "engine/ParticleSystemRenderer.h"
#include "engine/RenderSettings.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/VisualEffect.h"
#include "platform/sdl/Hash.h"
#include "platform/sdl/SpanFill.h"

namespace platform::sdl {

namespace {

using glm::vec3;
using glm::vec4;

// Tries each start position and compares lowercased characters, so "shock" is found in
// "BigSHOCKwave". An empty needle matches any text.
bool ContainsNoCase(std::string_view haystack, std::string_view needle) {
    if (needle.empty()) return true;
    if (haystack.size() < needle.size()) return false;
    // The sum on the left keeps haystack[i + k] inside the text for each k below the needle's
    // length.
    for (size_t i = 0; i + needle.size() <= haystack.size(); ++i) {
        size_t k = 0;
        // tolower is undefined for negative values, which a plain char can hold for non-ASCII
        // bytes, hence the casts.
        while (k < needle.size() && std::tolower(static_cast<unsigned char>(haystack[i + k])) ==
                                        std::tolower(static_cast<unsigned char>(needle[k])))
            ++k;
        if (k == needle.size()) return true;
    }
    return false;
}

vec4 ToVec(const engine::Color& c) {
    return {c.r, c.g, c.b, c.a};
}

// Maps 0..1 to 0..255 with rounding, so 0.5 becomes 127.5 + 0.5 = 128, and anything above 1 gives
// 255.
Uint8 Byte(float v) {
    // Written as a negated test because comparisons with NaN are false; v <= 0 would let NaN
    // through to the integer cast, where the result is undefined.
    if (!(v > 0.0f)) return 0;  // also NaN, from a transform scaled to nothing
    return static_cast<Uint8>(std::min(v, 1.0f) * 255.0f + 0.5f);
}

// A running hash of the values that decide a picture.
struct Hasher {
    // The state feeds into each step, so the order of the values counts as well as the values.
    // DrawMesh overwrites h with the view's key to carry on from it.
    uint64_t h = 0x51ED27A3C0FFEEull;
    void Add(uint64_t v) {
        h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        h *= 0xFF51AFD7ED558CCDull;
    }
    // Floats are hashed by their bits, so the slightest change gives another key. 0 and -0 differ
    // too, which costs a redraw at worst.
    void Add(float v) { Add(uint64_t(std::bit_cast<uint32_t>(v))); }
    void Add(const vec3& v) { Add(v.x), Add(v.y), Add(v.z); }
    void Add(const vec4& v) { Add(v.x), Add(v.y), Add(v.z), Add(v.w); }
};

// How many cells a texture offset `o` moves the tiles of a face `cells` wide.
int TileShift(float o, int cells) {
    // Taking the floor away leaves the fraction for negative offsets as well: with 8 cells, 1.25
    // gives 0.25 and a shift of 2, while -0.25 gives 0.75 and a shift of 6.
    const float frac = o - std::floor(o);
    return int(std::floor(frac * float(cells)));
}

// Callers treat the result as a number from 0 to 1 and count on equal inputs giving equal results:
// tiles, sparks and bolts keep no random state of their own between frames.
float WorldHash(uint32_t a, uint32_t b) {
    return Hash01(a, b, kWorldSalt);
}

// The renderer of a monster's eyes among the children of `object` and their
// descendants (a few levels deep).
const engine::MeshRenderer* FindEyes(const engine::GameObject* object, int depth = 0) {
    // The depth limit bounds the recursion. The object itself is not tested, just what hangs below
    // it.
    if (!object || depth > 6) return nullptr;
    for (size_t i = 0; i < object->childCount(); ++i) {
        const engine::GameObject* child = object->child(i);
        if (auto* mr = child->GetComponent<engine::MeshRenderer>();
            mr && mr->role() == engine::RenderRole::MonsterEyes)
            return mr;
        // Depth first: a child's whole subtree is searched before the next child, and the first
        // match wins.
        if (auto* found = FindEyes(child, depth + 1)) return found;
    }
    return nullptr;
}

// Eyes beside the body (the renderer on a child of the monster's root): the
// siblings of the body only, never another monster's.
const engine::MeshRenderer* FindSiblingEyes(const engine::GameObject* object) {
    // Looks at direct siblings without descending into them, since a neighbour's subtree could
    // hold another monster's eyes. A root object has no parent and so finds nothing.
    const engine::GameObject* parent = object->parent();
    if (!parent) return nullptr;
    for (size_t i = 0; i < parent->childCount(); ++i) {
        const engine::GameObject* sibling = parent->child(i);
        if (sibling == object) continue;
        if (auto* mr = sibling->GetComponent<engine::MeshRenderer>();
            mr && mr->role() == engine::RenderRole::MonsterEyes)
            return mr;
    }
    return nullptr;
}

// A surface that only colours an effect: on the object of a particle or
// visual effect, or with a particles material. The effect draws instead.
bool ColoursAnEffect(const engine::Renderer& r) {
    const engine::GameObject* object = r.gameObject();
    if (object->GetComponent<engine::VisualEffect>() ||
        object->GetComponent<engine::ParticleSystem>())
        return true;
    const auto material = r.sharedMaterial();
    return material && material->shading() == engine::Material::Shading::Particles;
}

// How far a door has opened, 0..1: it opens once its animator leaves the
// entry (closed) state, over 1.2 seconds.
float OpenAmount(const engine::Renderer& door) {
    // A door without an animator or controller counts as closed. Otherwise the time in the current
    // state sets the amount: 0.6 seconds gives 0.5, and from 1.2 seconds on it stays at 1.
    const auto* animator = door.gameObject()->GetComponent<engine::Animator>();
    if (!animator || !animator->controller() ||
        animator->currentState() == animator->controller()->entryState())
        return 0.0f;
    return std::clamp(animator->stateTime() / 1.2f, 0.0f, 1.0f);
}

}  // namespace

// Reserves room up front so that ordinary frames do not reallocate while recording; a larger scene
// still grows the buffers.
WorldRenderer::WorldRenderer(SDL_Renderer* renderer) : renderer_(renderer) {
    staged_.reserve(1 << 15);
    ordered_.reserve(1 << 15);
    spans_.reserve(1 << 13);
    spanOrder_.reserve(1 << 13);
    figure_.reserve(1024);
}

// Collects raw pointers for this frame. The lists are cleared before the engine is looked up, so
// without an engine the frame finds nothing instead of using last frame's pointers. The order of
// the walk matters slightly, because spans of equal depth are painted in the order they were
// recorded.
void WorldRenderer::Gather() {
    found_.lights.clear();
    found_.meshes.clear();
    found_.skinned.clear();
    found_.particles.clear();
    found_.effects.clear();
    engine::Engine* current = engine::Engine::current();
    if (!current) return;
    for (engine::Scene* scene : {&current->persistentScene(), &current->activeScene()})
        for (size_t i = 0; i < scene->rootCount(); ++i) Visit(*scene->rootAt(i));
}

// Sorts a component into a drawing category by its dynamic type and remembers the answer, so the
// chain of casts runs once per class and not once per component and frame. Types are compared by
// the address of their type_info; should one class have two such objects, it merely gets a second
// entry with the same answer.
WorldRenderer::Drawn WorldRenderer::DrawnAs(engine::Component* component) {
    const std::type_info* type = &typeid(*component);
    for (const auto& [known, drawn] : drawnAs_)
        if (known == type) return drawn;
    // The first cast that succeeds decides, so a class that fits several categories takes the
    // earliest one here.
    const Drawn drawn = engine::ComponentAs<engine::MeshRenderer>(component) ? Drawn::Mesh
                        : engine::ComponentAs<engine::SkinnedMeshRenderer>(component)
                            ? Drawn::Skinned
                        : engine::ComponentAs<engine::Light>(component)          ? Drawn::Light
                        : engine::ComponentAs<engine::ParticleSystem>(component) ? Drawn::Particles
                        : engine::ComponentAs<engine::VisualEffect>(component)   ? Drawn::Effect
                                                                                 : Drawn::None;
    drawnAs_.emplace_back(type, drawn);
    return drawn;
}

// Walks parents before children. An inactive object hides its whole subtree, but a component's own
// enabled state is not looked at here: GatherLights and the loops in Record test that.
void WorldRenderer::Visit(engine::GameObject& object) {
    if (!object.activeInHierarchy()) return;
    for (const auto& component : object.components()) {
        engine::Component* c = component.get();
        switch (DrawnAs(c)) {
            case Drawn::Mesh:
                found_.meshes.push_back(engine::ComponentAs<engine::MeshRenderer>(c));
                break;
            case Drawn::Skinned:
                found_.skinned.push_back(engine::ComponentAs<engine::SkinnedMeshRenderer>(c));
                break;
            case Drawn::Light:
                found_.lights.push_back(engine::ComponentAs<engine::Light>(c));
                break;
            case Drawn::Particles:
                found_.particles.push_back(engine::ComponentAs<engine::ParticleSystem>(c));
                break;
            case Drawn::Effect:
                found_.effects.push_back(engine::ComponentAs<engine::VisualEffect>(c));
                break;
            case Drawn::None:
                break;
        }
    }
    for (size_t i = 0; i < object.childCount(); ++i) Visit(*object.child(i));
}

// Copies each shining light into a flat record, so the per-face loop in Irradiance reads plain
// values. The camera's culling mask plays no part in which lights count.
void WorldRenderer::GatherLights() {
    lights_.clear();
    for (engine::Light* light : found_.lights) {
        if (!light->isActiveAndEnabled() || light->intensity() <= 0.0f) continue;
        LightInfo info;
        const engine::Transform* t = light->transform();
        // The codes are the ones Irradiance tests: 1 has no position or falloff, 2 adds the cone,
        // and 0 is a plain point light. Any type other than point or directional is handled as a
        // cone.
        info.type = light->type() == engine::Light::Type::Point         ? 0
                    : light->type() == engine::Light::Type::Directional ? 1
                                                                        : 2;
        info.position = t->position();
        // Irradiance uses the direction in dot products as a cosine, which needs unit length.
        info.direction = glm::normalize(t->forward());
        const engine::Color& c = light->color();
        info.color = vec3(c.r, c.g, c.b) * light->intensity();
        // The lower bound keeps the divisions by the squared range in Irradiance away from zero.
        info.range = std::max(0.01f, light->range());
        // The spot angle spans the whole cone, so half of it is measured from the axis: 60 degrees
        // gives cos 30, about 0.87.
        info.cosHalfAngle = std::cos(glm::radians(light->spotAngle() * 0.5f));
        lights_.push_back(info);
    }
}

// Hashes what Irradiance and FogFactor read besides the face itself. The camera's position is part
// of it because fog depends on the distance to the eye, so moving the camera relights the faces
// while merely turning it does not. A new input to either method has to be added here, or faces
// keep stale light.
uint64_t WorldRenderer::LightKey() const {
    uint64_t h = 0x51ED27A3C0FFEEull;
    auto Add = [&h](float v) {
        h ^= std::bit_cast<uint32_t>(v) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        h *= 0xFF51AFD7ED558CCDull;
    };
    auto AddVec = [&Add](const vec3& v) { Add(v.x), Add(v.y), Add(v.z); };
    for (const LightInfo& l : lights_) {
        Add(float(l.type));
        AddVec(l.position);
        AddVec(l.direction);
        AddVec(l.color);
        Add(l.range);
        Add(l.cosHalfAngle);
    }
    AddVec(ambient_);
    // Fog that is off enters as -1, so that it differs from fog in mode 0.
    Add(fog_ ? float(fogMode_) : -1.0f);
    Add(fogDensity_);
    Add(fogStart_);
    Add(fogEnd_);
    AddVec(view_.position);
    Add(float(lights_.size()));
    return h | 1;  // never 0, the key of a renderer never lit
}

// Hashes what projecting a face and blending it with fog read. The fog's colour belongs here and
// not in LightKey, because EmitFace applies it after the kept light and fog factor; changing it
// reprojects meshes without relighting them.
uint64_t WorldRenderer::ViewKey() const {
    Hasher k;
    for (int c = 0; c < 4; ++c) k.Add(vec4(worldToCamera_[c]));
    k.Add(view_.position);
    k.Add(tanHalf_), k.Add(aspect_);
    k.Add(view_.nearClipPlane), k.Add(view_.farClipPlane);
    // Width fills the upper half and height the lower, so 800 by 600 and 600 by 800 give different
    // values. The unsigned casts stop a sign bit from spreading into the other half.
    k.Add(uint64_t(uint32_t(width_)) << 32 | uint32_t(height_));
    k.Add(fogColor_);
    return k.h;
}

// Adds the ambient light and each light's share at point p for a surface with unit normal n.
// Nothing is tested for shadows, so light passes through walls within its range.
vec3 WorldRenderer::Irradiance(const vec3& p, const vec3& n) const {
    vec3 sum = ambient_;
    for (const LightInfo& l : lights_) {
        if (l.type == 1) {
            sum += l.color * std::max(0.0f, glm::dot(n, -l.direction));
            continue;
        }
        const vec3 toLight = l.position - p;
        const float d2 = glm::dot(toLight, toLight);
        // Leaves before the square root. The falloff below reaches zero at the range, so the
        // cut-off makes no visible edge.
        if (d2 >= l.range * l.range) continue;
        const float d = std::sqrt(d2);
        // A light sitting on the point has no direction, so the normal stands in and the division
        // by zero is avoided.
        const vec3 dir = d > 1e-5f ? toLight / d : n;
        // Squared below for a smooth falloff: at half the range x is 1 - 0.25 = 0.75 and the light
        // keeps 0.75 * 0.75, about 0.56.
        const float x = 1.0f - d2 / (l.range * l.range);
        float atten = x * x;
        if (l.type == 2) {
            // The cosine of the angle between the cone's axis and the line to the point; it grows
            // toward the axis, so a value below cosHalfAngle lies outside the cone.
            const float c = glm::dot(-dir, l.direction);
            if (c < l.cosHalfAngle) continue;
            // Soft edge over the outer part of the cone.
            const float inner = l.cosHalfAngle + (1.0f - l.cosHalfAngle) * 0.5f;
            // With cosHalfAngle 0.8 the inner edge is at 0.9, so a cosine of 0.85 gives half
            // strength. The lower bound on the divisor covers a cone so narrow that both edges
            // coincide.
            atten *= std::clamp((c - l.cosHalfAngle) / std::max(1e-4f, inner - l.cosHalfAngle),
                                0.0f, 1.0f);
        }
        // Wrapped diffuse: surfaces at a grazing angle still catch some light,
        // which keeps torch-lit corridor walls readable.
        const float ndl = std::max(0.0f, glm::dot(n, dir)) * 0.7f + 0.3f;
        // ndl runs from 0.3 for a face turned away to 1 for one facing the light, so each lamp in
        // range adds something to both sides of a wall. Directional lights above have no such
        // floor.
        sum += l.color * (atten * ndl);
    }
    return sum;
}

// Returns the share of its own colour a surface keeps at this distance: 1 is free of fog, 0 is the
// fog's colour alone.
float WorldRenderer::FogFactor(float distance) const {
    if (!fog_) return 1.0f;
    switch (fogMode_) {
        case 0:
            // Linear fog: from 10 to 30, a distance of 15 keeps (30 - 15) / 20 = 0.75. An end at
            // or before the start would divide by zero or run backwards, so it counts as no fog.
            return fogEnd_ > fogStart_
                       ? std::clamp((fogEnd_ - distance) / (fogEnd_ - fogStart_), 0.0f, 1.0f)
                       : 1.0f;
        case 2: {
            // Squaring keeps near things clearer and hides far ones faster than the plain
            // exponential below; the two agree where density times distance is 1.
            const float k = fogDensity_ * distance;
            return std::exp(-k * k);
        }
        default:
            return std::exp(-fogDensity_ * distance);
    }
}

// Reduces a material to the few colours the faces use. No material gives mid grey, while a
// material without "_Color" gives white. Textures are not sampled; having one just adds some
// variation between tiles.
WorldRenderer::Surface WorldRenderer::ReadSurface(const engine::Material* m) const {
    Surface s;
    s.body = m ? (m->HasProperty("_Color") ? ToVec(m->color()) : vec4(1.0f))
               : vec4(0.6f, 0.6f, 0.6f, 1.0f);
    // Without an accent of its own the surface derives one from the body, at 0.62 of its
    // brightness, so parts stay distinguishable under a single colour. The dark parts use 0.22 in
    // the same way.
    s.accent = m && m->HasProperty("_AccentColor") ? ToVec(m->GetColor("_AccentColor"))
                                                   : vec4(vec3(s.body) * 0.62f, s.body.a);
    s.dark = vec4(vec3(s.body) * 0.22f, s.body.a);
    // The emission colour tints flames even while the emission keyword is off; the keyword decides
    // just whether the other parts glow.
    s.flame = m && m->HasProperty("_EmissionColor") ? ToVec(m->GetColor("_EmissionColor"))
                                                    : vec4(1.0f, 0.62f, 0.22f, 1.0f);
    s.emission = vec4(0.0f);
    if (m && m->IsKeywordEnabled("_EMISSION")) {
        s.emission =
            m->HasProperty("_EmissionColor") ? ToVec(m->GetColor("_EmissionColor")) : s.body;
    }
    s.unlit = m && m->shading() == engine::Material::Shading::Unlit;
    // An explicit "_Variation" wins, even when it is 0; a textured material without one gets 0.12,
    // and others keep the default.
    if (m && m->HasProperty("_Variation")) {
        s.variation = m->GetFloat("_Variation");
    } else if (m && !m->GetTexture("_MainTex").empty()) {
        s.variation = 0.12f;
    }
    return s;
}

// Records into the renderer's own list and plays it at once. Record appends without starting the
// list, so Begin has to come first.
void WorldRenderer::Draw(int outputWidth, int outputHeight, engine::Camera* camera) {
    own_.Begin(outputWidth, outputHeight);
    Record(outputWidth, outputHeight, own_, camera);
    own_.Draw(renderer_, SDL_Rect{0, 0, outputWidth, outputHeight});
}

// Runs one frame in a fixed order: the view and settings go into members, the lights are gathered,
// the keys are hashed from both, the objects are drawn using those keys, and Flush comes last.
// With no camera or an empty target it returns after clearing the buffers and adds nothing to the
// list.
void WorldRenderer::Record(int outputWidth, int outputHeight, DrawList& out,
                           engine::Camera* camera) {
    out_ = &out;
    width_ = outputWidth;
    height_ = outputHeight;
    ++frame_;
    // Clearing keeps the capacity, so steady frames reuse the same memory.
    staged_.clear();
    spans_.clear();
    ordered_.clear();
    piecePoints_.clear();
    screenPieces_.clear();
    figures_.clear();
    if (!camera) camera = engine::Camera::main();
    if (!camera || width_ <= 0 || height_ <= 0) return;
    view_ = camera->view();
    // view_ is a copy, so giving it the target's size leaves the camera itself alone.
    view_.pixelSize = {float(width_), float(height_)};
    worldToCamera_ = view_.worldToCameraMatrix();
    // Half the height of the view at a distance of 1, which projection and culling scale by depth:
    // a field of view of 60 degrees gives about 0.58.
    tanHalf_ = std::tan(glm::radians(view_.fieldOfView) * 0.5f);
    aspect_ = view_.aspect();
    time_ = engine::Time::time();

    fog_ = engine::RenderSettings::fog();
    fogMode_ = static_cast<int>(engine::RenderSettings::fogMode());
    const engine::Color fc = engine::RenderSettings::fogColor();
    fogColor_ = {fc.r, fc.g, fc.b};
    fogDensity_ = engine::RenderSettings::fogDensity();
    fogStart_ = engine::RenderSettings::fogStartDistance();
    fogEnd_ = engine::RenderSettings::fogEndDistance();
    const engine::Color amb = engine::RenderSettings::ambientLight();
    ambient_ = {amb.r, amb.g, amb.b};
    Gather();
    GatherLights();
    // Hashed after GatherLights and the fog and ambient settings, since it reads all of them;
    // DrawMesh compares it with the key its kept light was made under.
    lightKey_ = LightKey();
    viewKey_ = ViewKey();

    const engine::LayerMask mask = camera->cullingMask();
    for (engine::MeshRenderer* r : found_.meshes) {
        if (r->isVisible() && mask.Contains(r->gameObject()->layer())) DrawRenderer(*r, r->mesh());
    }
    for (engine::SkinnedMeshRenderer* r : found_.skinned) {
        if (r->isVisible() && mask.Contains(r->gameObject()->layer())) DrawRenderer(*r, r->mesh());
    }
    for (engine::ParticleSystem* ps : found_.particles) {
        if (ps->isActiveAndEnabled() && mask.Contains(ps->gameObject()->layer()))
            DrawParticles(*ps);
    }
    for (engine::VisualEffect* ve : found_.effects) {
        if (ve->isActiveAndEnabled() && mask.Contains(ve->gameObject()->layer()))
            DrawVisualEffect(*ve);
    }

    // Forget geometry of renderers that have not been drawn for a while.
    if (frame_ % 120 == 0) {
        // Checked once in 120 frames, so an entry goes between 121 and 240 frames after its last
        // use. erase returns the next iterator; advancing an erased one would be undefined. The
        // sweep follows the drawing, when no reference into the map is still in use.
        for (auto it = placed_.begin(); it != placed_.end();) {
            it = frame_ - it->second.lastFrame > 120 ? placed_.erase(it) : std::next(it);
        }
        for (auto it = effectClocks_.begin(); it != effectClocks_.end();) {
            it = frame_ - it->second.lastFrame > 120 ? effectClocks_.erase(it) : std::next(it);
        }
    }
    Flush();
}

// Chooses the drawing by the renderer's role. Eyes are skipped because LookOf finds them and makes
// them part of the figure; drawing them here as well would show them twice.
void WorldRenderer::DrawRenderer(engine::Renderer& renderer, const std::string& meshName) {
    switch (renderer.role()) {
        case engine::RenderRole::MonsterEyes:  // drawn by the monster's figure
        case engine::RenderRole::Effect:       // drawn by the effect it colours
            return;
        case engine::RenderRole::MonsterBody:
            DrawMonster(renderer);
            return;
        case engine::RenderRole::Door:
            if (ColoursAnEffect(renderer)) return;
            // A door whose mesh is a plain box is drawn with the "DoorBox" mesh instead; one with
            // a mesh of its own keeps it.
            DrawMesh(renderer, MeshLibrary::IsBox(meshName) ? std::string_view("DoorBox")
                                                            : std::string_view(meshName));
            return;
        case engine::RenderRole::Surface:
        default:
            if (!ColoursAnEffect(renderer)) DrawMesh(renderer, meshName);
            return;
    }
}

// Returns the mesh's faces in world space, rebuilt when the mesh or the matrix differs from the
// last call. Large faces are cut into cells here, so that each can be lit, shaded and sorted by
// itself. A rebuild also drops the kept light and projected triangles, which DrawMesh then makes
// anew.
WorldRenderer::Placed& WorldRenderer::Place(engine::Renderer& renderer, const Mesh& mesh) {
    Placed& placed = placed_[renderer.serial()];
    placed.lastFrame = frame_;
    const glm::mat4 m = renderer.transform()->localToWorldMatrix();
    // The comparison is exact and the mesh goes by address, so scenery that stands still costs one
    // matrix comparison a frame.
    if (placed.mesh == &mesh && placed.matrix == m) return placed;
    placed.mesh = &mesh;
    placed.matrix = m;
    placed.faces.clear();
    placed.light.clear();  // lit where it stood: lit again
    // DrawMesh's keys are never 0, so this forces the triangles to be emitted again.
    placed.drawnKey = 0;
    placed.hasFlame = false;
    for (const MeshFace& face : mesh.faces) placed.hasFlame |= face.role == SurfaceRole::Flame;
    // The inverse transpose keeps normals at right angles to their surface under uneven scaling:
    // with x doubled, the normal (1, 1, 0) becomes (0.5, 1, 0) before it is normalised.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(m)));
    auto W = [&](const vec3& p) { return vec3(m * vec4(p, 1.0f)); };
    uint16_t faceIndex = 0;
    for (const MeshFace& face : mesh.faces) {
        // Counted up first, so faces are numbered from 1. The number goes into the tile hash and
        // gives each face its own pattern.
        ++faceIndex;
        vec3 n = normalMatrix * face.normal;
        const float len = glm::length(n);
        // A transform scaled to nothing has no inverse and yields zero, infinite or NaN normals;
        // pointing up instead keeps them out of the lighting.
        n = len > 1e-9f && std::isfinite(len) ? n / len : vec3(0, 1, 0);
        // The centre passed in is the cell's and not the triangle's, so both halves of a cell are
        // lit at the same point and show as one tile.
        auto Push = [&](const vec3& a, const vec3& b, const vec3& c, const vec3& centre, int cu,
                        int cv, int nu, int nv) {
            PlacedFace f{{a, b, c}, centre, n, face.role, face.twoSided, face.layer};
            f.face = faceIndex;
            f.cu = static_cast<uint16_t>(cu);
            f.cv = static_cast<uint16_t>(cv);
            f.nu = static_cast<uint16_t>(nu);
            f.nv = static_cast<uint16_t>(nv);
            placed.faces.push_back(f);
        };
        if (face.count == 3) {
            const vec3 a = W(face.p[0]), b = W(face.p[1]), c = W(face.p[2]);
            Push(a, b, c, (a + b + c) / 3.0f, 0, 0, 1, 1);
            continue;
        }
        const vec3 c0 = W(face.p[0]), c1 = W(face.p[1]), c2 = W(face.p[2]), c3 = W(face.p[3]);
        int nu = 1, nv = 1;
        if (face.tessellate) {
            // Cells are about one unit wide: a side of 3.2 units gets 4. Beyond 48 units the count
            // stops growing and the cells get larger instead, which bounds the number of
            // triangles. Just the two sides meeting at the first corner are measured.
            nu = std::clamp(int(std::ceil(glm::length(c1 - c0) / 1.0f)), 1, 48);
            nv = std::clamp(int(std::ceil(glm::length(c3 - c0) / 1.0f)), 1, 48);
        }
        // Bilinear blend of the four corners; the last term makes At(1, 1) land on c2 even when
        // the quad is no parallelogram. Neighbouring cells evaluate a shared corner with the same
        // u and v, so no cracks open between them.
        auto At = [&](float u, float v) {
            return c0 + (c1 - c0) * u + (c3 - c0) * v + (c0 - c1 + c2 - c3) * (u * v);
        };
        for (int j = 0; j < nv; ++j) {
            for (int i = 0; i < nu; ++i) {
                const float u0 = float(i) / nu, u1 = float(i + 1) / nu;
                const float v0 = float(j) / nv, v1 = float(j + 1) / nv;
                const vec3 a = At(u0, v0), b = At(u1, v0), c = At(u1, v1), d = At(u0, v1);
                const vec3 centre = (a + b + c + d) * 0.25f;
                Push(a, b, c, centre, i, j, nu, nv);
                Push(a, c, d, centre, i, j, nu, nv);
            }
        }
    }
    // The tiled faces' widths in cells, each once (what a scroll's shift
    // depends on).
    placed.cellsU.clear();
    placed.cellsV.clear();
    for (const PlacedFace& f : placed.faces) {
        // The same condition as in FaceAlbedo: flames and undivided faces take no tile shade, so a
        // scroll does not affect them and must not change the mesh's key.
        if (f.role == SurfaceRole::Flame || f.nu * f.nv <= 1) continue;
        if (std::find(placed.cellsU.begin(), placed.cellsU.end(), f.nu) == placed.cellsU.end())
            placed.cellsU.push_back(f.nu);
        if (std::find(placed.cellsV.begin(), placed.cellsV.end(), f.nv) == placed.cellsV.end())
            placed.cellsV.push_back(f.nv);
    }
    // Starts inside out so that the first corner sets both ends. The sphere around the resulting
    // box is what OutOfView tests; a mesh without faces gets its origin and a radius of 0.
    vec3 lo(1e30f), hi(-1e30f);
    for (const PlacedFace& f : placed.faces)
        for (const vec3& p : f.p) lo = glm::min(lo, p), hi = glm::max(hi, p);
    placed.centre = placed.faces.empty() ? vec3(m[3]) : (lo + hi) * 0.5f;
    placed.radius = placed.faces.empty() ? 0.0f : glm::length(hi - lo) * 0.5f;
    return placed;
}

// Tests a sphere in camera space, where z points forward. It may answer false for a sphere just
// outside a corner of the view, which costs some work but loses nothing visible.
bool WorldRenderer::OutOfView(const vec3& centre, float radius) const {
    const vec3 c = vec3(worldToCamera_ * vec4(centre, 1.0f));
    if (c.z + radius < view_.nearClipPlane || c.z - radius > view_.farClipPlane) return true;
    // The side planes through the eye: x = +-tx z and y = +-ty z.
    const float tx = tanHalf_ * aspect_, ty = tanHalf_;
    // Dividing by the plane normal's length turns the offsets into true distances. With tx = 1, a
    // centre at x = 5, z = 1 lies (5 - 1) * 0.71, about 2.8, beyond the side plane, so a radius of
    // 2 is out of view. The absolute value covers the opposite side.
    const float nx = 1.0f / std::sqrt(1.0f + tx * tx), ny = 1.0f / std::sqrt(1.0f + ty * ty);
    return (std::abs(c.x) - tx * c.z) * nx > radius || (std::abs(c.y) - ty * c.z) * ny > radius;
}

// Collects what a renderer's faces share this frame. DrawMesh calls it before looking at its kept
// triangles, because these values are part of the key.
WorldRenderer::FaceStyle WorldRenderer::StyleFor(engine::Renderer& renderer) const {
    FaceStyle style;
    const std::shared_ptr<engine::Material> material = renderer.sharedMaterial();
    style.surface = ReadSurface(material.get());
    // An opening door shows the light beyond it.
    if (renderer.role() == engine::RenderRole::Door) {
        if (const float open = OpenAmount(renderer); open > 0.0f) {
            const vec4 light{1.0f, 0.9f, 0.7f, 1.0f};
            // The body moves toward 1.4 times the light colour, more than a pixel can show, so a
            // fully open door is clamped to a bright glow. Past half open, scene light no longer
            // dims it.
            style.surface.body = glm::mix(style.surface.body, light * 1.4f, open);
            style.surface.dark = glm::mix(style.surface.dark, light, open);
            style.surface.unlit = open > 0.5f;
        }
    }
    // A flame flickers as its material's "_Flicker" says (the game's torches
    // set it), else by itself.
    if (material && material->HasProperty("_Flicker")) {
        style.flicker = material->GetFloat("_Flicker");
    } else {
        const float t = engine::Time::realtimeSinceStartup();
        // The product of two sines lies between -1 and 1, so the flicker stays between 0.7 and 1.
        // The serial shifts the phase, so neighbouring flames do not pulse together.
        style.flicker = 0.85f + 0.15f * std::sin(t * 13.0f + float(renderer.serial() % 97)) *
                                    std::sin(t * 7.3f);
    }
    // Tiles scroll with the main texture offset (ParallaxMaterial): one
    // texture unit is the whole face.
    style.offset = material ? material->mainTextureOffset() : glm::vec2(0.0f);
    style.seed = static_cast<uint32_t>(renderer.serial());
    return style;
}

// Gives a face's colour before light and fog, and reports through its references whether scene
// light applies and what glow to add. Dark parts drop the glow so that they stay dark on a glowing
// body; flames are their own light, so they take neither.
vec4 WorldRenderer::FaceAlbedo(const PlacedFace& f, const FaceStyle& style, bool& lit,
                               vec4& emission) const {
    const Surface& s = style.surface;
    vec4 albedo;
    lit = !s.unlit;
    emission = s.emission;
    switch (f.role) {
        case SurfaceRole::Body:
            albedo = s.body;
            break;
        case SurfaceRole::Accent:
            albedo = s.accent;
            break;
        case SurfaceRole::Dark:
            albedo = s.dark;
            emission = vec4(0.0f);
            break;
        case SurfaceRole::Flame:
        default:
            albedo = vec4(vec3(s.flame) * style.flicker, s.flame.a);
            lit = false;
            emission = vec4(0.0f);
            break;
    }
    if (f.role != SurfaceRole::Flame && f.nu * f.nv > 1) {
        // The cells' tiles; a scrolling texture offset moves them along.
        const int shiftU = TileShift(style.offset.x, f.nu) + f.nu * 32;
        const int shiftV = TileShift(style.offset.y, f.nv) + f.nv * 32;
        // Scrolling changes which tile shade a cell looks up, not the geometry: with 4 cells and
        // an offset of 0.5 the shift is 2, and cell 1 shows the shade cell 3 had without an
        // offset.
        const int u = (int(f.cu) + shiftU) % std::max<int>(1, f.nu * 64);
        const int v = (int(f.cv) + shiftV) % std::max<int>(1, f.nv * 64);
        // Both triangles of a cell carry the same cu, cv and face number, so they get the same
        // shade, here in the range -1 to 1.
        const float shade =
            WorldHash(style.seed + f.face * 7919u, uint32_t(u * 977 + v)) * 2.0f - 1.0f;
        // A variation of 0.12 scales the colour by 0.88 to 1.12; the alpha stays as it was.
        const float k = 1.0f + shade * s.variation;
        albedo = vec4(vec3(albedo) * k, albedo.a);
    }
    return albedo;
}

// Shades one placed triangle with a single colour and hands it on for projection. light is the
// face's kept entry: a negative fog marks it as not yet computed, and it is filled on first use.
void WorldRenderer::EmitFace(const PlacedFace& f, const FaceStyle& style, bool group,
                             FaceLight& light) {
    const vec3 toCamera = view_.position - f.p[0];
    const bool facing = glm::dot(f.normal, toCamera) > 0.0f;
    // Returning here leaves the kept light unfilled, so faces turned away cost no lighting until
    // the camera gets round to their front.
    if (!facing && !f.twoSided) return;
    // A two-sided face seen from behind is lit as if its back were its front.
    const vec3 n = facing ? f.normal : -f.normal;
    bool lit = true;
    vec4 emission;
    const vec4 albedo = FaceAlbedo(f, style, lit, emission);
    // One colour per face, taken at the centre of its cell: the software
    // rasteriser fills flat triangles several times faster than shaded
    // ones, and the corridor's cells read as stone tiles. The light and fog
    // are kept from an earlier frame when nothing they depend on changed.
    if (light.fog < 0.0f) {
        light.irradiance = Irradiance(f.centre, n);
        light.fog = FogFactor(glm::length(f.centre - view_.position));
    }
    vec3 rgb(albedo);
    if (lit) rgb *= light.irradiance;
    // The glow is added after the scene's light, so it shows in the dark, but before the fog, so
    // distance still swallows it. A fog factor of 0.25 leaves a quarter of this sum and takes
    // three quarters from the fog's colour.
    rgb += vec3(emission);
    rgb = fogColor_ + (rgb - fogColor_) * light.fog;
    const vec4 shaded{rgb, albedo.a};
    const vec4 c[3] = {shaded, shaded, shaded};
    // Scenery sorts by its farthest point, so that whatever stands on a
    // floor cell or in front of a wall cell is painted after it.
    Triangle(f.p, c, group, true);
}

void WorldRenderer::DrawFlameHalo(const Placed& placed, const FaceStyle& style) {
    // The flame's glow: two soft discs facing the camera, whose size and
    // strength follow the flicker: this is where a torch is seen to flicker
    // (its light on the rest of the scene is steady, so that a flicker
    // redraws only this small patch).
    const vec3 flame = vec3(placed.matrix * vec4(placed.mesh->haloAt, 1.0f));
    // The length of the matrix's second column is the object's vertical scale, so the glow grows
    // with the torch. The flicker moves the size by a tenth at most when it stays within 0 and 1.
    const float size =
        glm::length(vec3(placed.matrix[1])) * placed.mesh->haloSize * (0.9f + 0.1f * style.flicker);
    const float fog = FogFactor(glm::length(flame - view_.position));
    // Squared so that the glow swings more than the flame: a flicker of 0.7 leaves 0.49.
    const float strength = style.flicker * style.flicker;
    const vec3 camRight = view_.rotation * vec3(1, 0, 0);
    const vec3 camUp = view_.rotation * vec3(0, 1, 0);
    // The small disc lies over the large one, so the middle is denser: at full strength the two
    // cover 1 - 0.88 * 0.78, about 0.31, against 0.12 at the rim.
    for (const auto& [radius, alpha] : {std::pair{0.42f, 0.12f}, std::pair{0.22f, 0.22f}}) {
        // Fog thins the alpha here and does not blend in its colour, so a distant glow fades out
        // instead of becoming a fog-coloured disc.
        const vec4 c{vec3(style.surface.flame) * style.flicker,
                     std::min(1.0f, alpha * strength) * fog};
        const vec4 cs[3] = {c, c, c};
        constexpr int kSides = 10;
        for (int i = 0; i < kSides; ++i) {
            const float a0 = glm::two_pi<float>() * float(i) / kSides;
            const float a1 = glm::two_pi<float>() * float(i + 1) / kSides;
            const vec3 p[3] = {
                flame, flame + (camRight * std::cos(a0) + camUp * std::sin(a0)) * radius * size,
                flame + (camRight * std::cos(a1) + camUp * std::sin(a1)) * radius * size};
            Triangle(p, cs, true);
        }
    }
}

// Draws a mesh with three stages of reuse: Place keeps the world geometry, the light of each face
// stands while the light key holds, and the projected triangles stand while everything they depend
// on is unchanged. Anything new that alters a face's look has to enter the key below, or old
// triangles are shown.
void WorldRenderer::DrawMesh(engine::Renderer& renderer, std::string_view meshName) {
    const Mesh& mesh = MeshLibrary::Get(meshName);
    Placed& placed = Place(renderer, mesh);
    const FaceStyle style = StyleFor(renderer);
    // The size differs after Place has rebuilt the faces, as it empties the light. The fresh
    // entries count as unlit, and EmitFace fills them when a face is seen.
    if (placed.lightKey != lightKey_ || placed.light.size() != placed.faces.size()) {
        placed.light.assign(placed.faces.size(), FaceLight{});
        placed.lightKey = lightKey_;
    }
    // Everything the projected faces depend on besides the placed geometry
    // (which Place keeps): unchanged, last frame's triangles stand.
    Hasher key;
    key.h = viewKey_;
    key.Add(lightKey_);
    const Surface& s = style.surface;
    key.Add(s.body), key.Add(s.accent), key.Add(s.dark), key.Add(s.flame), key.Add(s.emission);
    key.Add(uint64_t(s.unlit)), key.Add(s.variation);
    // The flicker changes nearly every frame, so it joins the key just for meshes that show it;
    // otherwise plain walls would be projected again each time.
    if (placed.hasFlame || mesh.flameHalo) key.Add(style.flicker);
    // A scrolling texture offset moves the tiles a whole cell at a time.
    for (const uint16_t cells : placed.cellsU) key.Add(uint64_t(TileShift(style.offset.x, cells)));
    for (const uint16_t cells : placed.cellsV) key.Add(uint64_t(TileShift(style.offset.y, cells)));
    key.Add(uint64_t(style.seed));
    const uint64_t drawnKey = key.h | 1;  // never 0, the key of nothing kept
    const uint32_t base = static_cast<uint32_t>(staged_.size());
    if (placed.drawnKey == drawnKey) {
        // The kept spans count their start from the mesh's own first vertex, so they are moved to
        // where the copy lands: a start of 30 with 600 vertices already staged becomes 630.
        staged_.insert(staged_.end(), placed.drawnVertices.begin(), placed.drawnVertices.end());
        for (const Span& span : placed.drawnSpans)
            spans_.push_back(Span{span.depth, base + span.start, span.count});
        return;
    }
    const size_t firstSpan = spans_.size();
    EmitMesh(placed, mesh, style);
    placed.drawnKey = drawnKey;
    // Even an empty result is kept: a grouped mesh out of view stores no vertices and is skipped
    // cheaply until its key changes.
    placed.drawnVertices.assign(staged_.begin() + base, staged_.end());
    placed.drawnSpans.clear();
    for (size_t i = firstSpan; i < spans_.size(); ++i)
        placed.drawnSpans.push_back(Span{spans_[i].depth, spans_[i].start - base, spans_[i].count});
}

// Adds the mesh's faces in one of two ways. Ungrouped scenery gets a span for each triangle, so
// that other objects can be sorted in between; a grouped mesh becomes one span that nothing can
// split.
void WorldRenderer::EmitMesh(Placed& placed, const Mesh& mesh, const FaceStyle& style) {
    if (!mesh.grouped) {
        for (size_t i = 0; i < placed.faces.size(); ++i)
            EmitFace(placed.faces[i], style, false, placed.light[i]);
        return;
    }
    // Small objects: one span at the object's depth, their faces ordered by
    // layer and then back to front; none at all out of view.
    const float halo =
        mesh.flameHalo ? 0.5f * mesh.haloSize * glm::length(vec3(placed.matrix[1])) : 0.0f;
    // The glow reaches past the mesh, so its radius is added, with 0.5 leaving a little room over
    // the larger disc's 0.42.
    if (OutOfView(placed.centre, placed.radius + halo)) return;
    groupOrder_.clear();
    for (uint32_t i = 0; i < placed.faces.size(); ++i) {
        const PlacedFace& f = placed.faces[i];
        const vec3 c = (f.p[0] + f.p[1] + f.p[2]) / 3.0f;
        const float depth = (worldToCamera_ * vec4(c, 1.0f)).z;
        // Ascending keys put lower layers first and, within a layer, the farthest face first:
        // layer 0 at depths 5 and 3 gives -5 and -3, layer 1 at depth 5 gives 995. This holds
        // while depths within an object differ by less than 1000.
        groupOrder_.emplace_back(float(f.layer) * 1000.0f - depth, i);
    }
    // Equal keys fall back on the face index, so the order does not vary from frame to frame.
    std::sort(groupOrder_.begin(), groupOrder_.end());
    BeginGroup();
    for (const auto& [key, index] : groupOrder_)
        EmitFace(placed.faces[index], style, true, placed.light[index]);
    // After the faces, so the glow is painted over them, and before EndGroup, so it belongs to the
    // same span.
    if (mesh.flameHalo) DrawFlameHalo(placed, style);
    const vec3 centre = vec3(placed.matrix[3]);
    EndGroup((worldToCamera_ * vec4(centre, 1.0f)).z);
}

// Gathers what the figure builder needs from the renderer's materials, animator and eyes. The
// first material slot is the body and the second the outline; whatever is missing leaves the
// look's defaults in place.
MonsterLook WorldRenderer::LookOf(engine::Renderer& renderer) const {
    engine::GameObject* object = renderer.gameObject();
    const auto& slots = renderer.sharedMaterials();
    const engine::Material* body = !slots.empty() ? slots[0].get() : nullptr;
    const engine::Material* outline = slots.size() > 1 ? slots[1].get() : nullptr;

    MonsterLook look;
    if (body && body->HasProperty("_Color")) look.body = ToVec(body->color());
    if (body && body->IsKeywordEnabled("_EMISSION")) {
        look.glow = 1.0f;
        if (body->HasProperty("_EmissionColor"))
            look.glowColor = ToVec(body->GetColor("_EmissionColor"));
    }
    if (body) look.dissolve = std::clamp(body->GetFloat("DissolveAmount"), 0.0f, 1.0f);
    // The monster's kind, as its game code marks it on the body material.
    if (body) {
        look.wraps = static_cast<int>(body->GetFloat("_Wraps"));
        look.crown = body->GetFloat("_Crown") > 0.5f;
        look.looseEnds = body->GetFloat("_LooseEnds") > 0.5f;
    }
    if (body && body->HasProperty("_EdgeColor"))
        look.dissolveEdge = ToVec(body->GetColor("_EdgeColor"));
    if (outline) {
        look.outline = outline->HasProperty("_Color") ? ToVec(outline->color()) : vec4(1.0f);
        const float thickness =
            outline->HasProperty("Thickness") ? outline->GetFloat("Thickness") : 0.03f;
        // A thickness of 0.03 gives 0.03 * 1.4 + 0.01 = 0.052. Negative values count as 0 here,
        // and the test below then hides the outline.
        look.outlineWidth = std::max(0.0f, thickness) * 1.4f + 0.01f;
        look.outlineVisible =
            !(outline->HasProperty("NewAlphaClip") && outline->GetFloat("NewAlphaClip") >= 1.0f) &&
            look.outline.a > 0.0f && thickness > 0.0f;
    } else {
        look.outlineVisible = false;
    }

    // The pose is the renderer's; its animator times the motion in it.
    engine::Animator* animator = nullptr;
    if (auto* skinned = dynamic_cast<engine::SkinnedMeshRenderer*>(&renderer))
        animator = skinned->animator();
    // A skinned renderer may name its own animator; failing that, one on the object or above it is
    // used. With none the pose stands at time 0 and the walk runs at normal speed.
    if (!animator) animator = object->GetComponentInParent<engine::Animator>();
    look.pose = renderer.figurePose();
    look.poseTime = animator ? animator->stateTime() : 0.0f;
    const float speed = animator ? animator->speed() : 1.0f;
    // Multiplying by a large odd number spreads consecutive serials over the 32 bits, so monsters
    // created one after another do not look alike.
    look.seed = static_cast<uint32_t>(renderer.serial() * 2654435761u);
    // One walking cycle takes 0.9 seconds at speed 1. The seed adds 0 to 6.27, nearly a whole
    // turn, so that monsters do not walk in step.
    look.walkPhase = time_ * speed * glm::two_pi<float>() / 0.9f + float(look.seed % 628) * 0.01f;

    const engine::MeshRenderer* eyes = FindEyes(object);
    if (!eyes) eyes = FindSiblingEyes(object);
    if (eyes) {
        // Eyes are not drawn through their own renderer, so hiding their object has to be carried
        // over to the figure here.
        look.eyesVisible = eyes->gameObject()->activeInHierarchy();
        if (auto m = eyes->sharedMaterial(); m && m->HasProperty("_Color"))
            look.eyes = ToVec(m->color());
    }
    if (look.pose == engine::FigurePose::Defeated && look.dissolve > 0.0f) look.eyesVisible = false;
    return look;
}

// Draws a monster as a flat figure standing upright and turned toward the camera. The figure is
// built in two dimensions, then takes one of three ways out: whole and between the clip planes as
// convex pieces, burning away there as projected triangles, or crossing a plane as triangles that
// are clipped.
void WorldRenderer::DrawMonster(engine::Renderer& renderer) {
    const engine::Transform* transform = renderer.transform();
    const vec3 base = transform->position();
    const float scale = std::abs(transform->lossyScale().y);
    vec3 toCamera = view_.position - base;
    // Without the height the figure turns about the vertical alone and does not lean back when
    // seen from above.
    toCamera.y = 0.0f;
    const float len = glm::length(toCamera);
    // With the camera straight above or below there is no level direction left, so a fixed one is
    // used.
    toCamera = len > 1e-5f ? toCamera / len : vec3(0, 0, -1);
    const vec3 up{0.0f, 1.0f, 0.0f};
    const vec3 right = glm::cross(toCamera, up);
    const vec3 chest = base + up * (1.2f * scale);
    // One light sample at chest height serves the whole figure, taken as if its front faced the
    // camera.
    const vec3 light = Irradiance(chest, toCamera);
    const float fog = FogFactor(glm::length(chest - view_.position));
    // Glowing parts lose half as much to fog: where the body keeps 0.2 of its colour, they keep
    // 0.6.
    const float glowFog = 0.5f + 0.5f * fog;

    // The figure stands in a plane facing the camera: its base and axes are
    // taken into the camera's space once, not every corner of every piece.
    const vec3 camBase = vec3(worldToCamera_ * vec4(base, 1.0f));
    // The last component is 0 because these are directions, which the camera's position must not
    // move. They carry the scale, so a figure's point needs just two multiplications and
    // additions.
    const vec3 camRight = vec3(worldToCamera_ * vec4(right * scale, 0.0f));
    const vec3 camUp = vec3(worldToCamera_ * vec4(up * scale, 0.0f));
    MonsterLook look = LookOf(renderer);
    // Its size on screen where it stands: the round parts of a figure far
    // away take fewer pieces. Nearer than the near plane, all of them.
    if (camBase.z > view_.nearClipPlane)
        look.pixelsPerUnit = std::max(glm::length(camRight), glm::length(camUp)) * float(height_) /
                             (2.0f * camBase.z * tanHalf_);
    // A whole figure (none of it burnt away) is drawn as its pieces, built
    // without the triangles; else as triangles.
    const bool asPieces = look.dissolve <= 0.0f;
    glm::vec2 lo{0.0f}, hi{0.0f};
    if (asPieces) {
        BuildMonsterPieces(look, figurePieces_);
        if (figurePieces_.points.empty()) return;
        lo = hi = figurePieces_.points.front();
        for (const glm::vec2& q : figurePieces_.points) lo = glm::min(lo, q), hi = glm::max(hi, q);
    } else {
        BuildMonsterFigure(look, figure_);
        if (figure_.empty()) return;
        lo = hi = figure_.front().p[0];
        for (const FigureTriangle& t : figure_)
            for (const glm::vec2& q : t.p) lo = glm::min(lo, q), hi = glm::max(hi, q);
    }
    BeginGroup();
    // A figure wholly between the near and far planes needs no clipping:
    // its corners are projected straight, by CameraTriangle's own
    // arithmetic (so the very same corners). Those beside the view are kept,
    // and touch no pixel.
    float nearest = 1e30f, farthest = -1e30f;
    // Depth changes linearly across the flat figure, so its extremes lie at the corners of the
    // bounding box and the other points need no test.
    for (const glm::vec2 corner : {lo, hi, glm::vec2(lo.x, hi.y), glm::vec2(hi.x, lo.y)}) {
        const float z = camBase.z + camRight.z * corner.x + camUp.z * corner.y;
        nearest = std::min(nearest, z), farthest = std::max(farthest, z);
    }
    // A margin for the rounding of the corners' depths against the exact ones.
    const float margin = 1e-3f * (1.0f + std::abs(farthest));
    const float depth = (worldToCamera_ * vec4(base, 1.0f)).z - 0.05f;
    const float kx = tanHalf_ * aspect_, ky = tanHalf_;
    const float w = float(width_), h = float(height_);
    // Called just where straight holds, which puts each depth at or beyond the near plane before
    // it is divided by.
    const auto Project = [&](const glm::vec2& p) {
        const vec3 q = camBase + camRight * p.x + camUp * p.y;
        return SDL_FPoint{(q.x / (q.z * kx) * 0.5f + 0.5f) * w,
                          h - (q.y / (q.z * ky) * 0.5f + 0.5f) * h};
    };
    // Leaves the alpha at 0 for the caller to set, since pieces have one value and triangles one
    // for each corner.
    const auto ColourOf = [&](const glm::vec4& color, bool emissive) {
        vec3 rgb = emissive ? vec3(color) : vec3(color) * light;
        const float f = emissive ? glowFog : fog;
        rgb = fogColor_ + (rgb - fogColor_) * f;
        return SDL_Color{Byte(rgb.r), Byte(rgb.g), Byte(rgb.b), 0};
    };
    const bool straight =
        nearest - margin >= view_.nearClipPlane && farthest + margin <= view_.farClipPlane;
    if (straight && asPieces) {
        // Each corner projected once, each piece one convex fill.
        const uint32_t firstPiece = uint32_t(screenPieces_.size());
        const uint32_t base0 = uint32_t(piecePoints_.size());
        for (const glm::vec2& p : figurePieces_.points) piecePoints_.push_back(Project(p));
        for (const FigurePieces::Piece& piece : figurePieces_.pieces) {
            SDL_Color c = ColourOf(piece.color, piece.emissive);
            c.a = Byte(piece.color.a);
            if (c.a == 0) continue;
            // Smooth edges go to opaque pieces alone; translucent ones are filled as plain convex
            // shapes in Flush.
            const bool smooth = c.a == 255 && piece.smooth;
            screenPieces_.push_back(ScreenPiece{base0 + piece.first, piece.count, c, smooth});
        }
        figures_.push_back(ScreenFigure{firstPiece, uint32_t(screenPieces_.size()) - firstPiece});
        // The span has no vertices; its figure index tells Flush which pieces to draw at this
        // depth. Its start still serves to order spans of equal depth.
        Span span{depth, uint32_t(staged_.size()), 0, true};
        span.figure = int32_t(figures_.size() - 1);
        spans_.push_back(span);
        return;
    }
    // Partly beyond a plane: clipped as triangles.
    if (asPieces) BuildMonsterFigure(look, figure_);
    // A whole figure that is straight has returned above, so this branch serves one that is
    // burning away.
    if (straight) {
        const size_t start = staged_.size();
        staged_.resize(start + 3 * figure_.size());
        // Taken after the resize, which may move the buffer.
        SDL_Vertex* out = staged_.data() + start;
        for (const FigureTriangle& t : figure_) {
            const SDL_Color c = ColourOf(t.color, t.emissive);
            for (int i = 0; i < 3; ++i, ++out) {
                out->position = Project(t.p[i]);
                // The fade may differ between corners, and such triangles count as shaded in
                // Flush.
                out->color = SDL_Color{c.r, c.g, c.b, Byte(t.color.a * t.fade[i])};
                out->tex_coord = SDL_FPoint{0.0f, 0.0f};
            }
        }
        EndGroup(depth, true);
        return;
    }
    for (const FigureTriangle& t : figure_) {
        vec3 p[3];
        for (int i = 0; i < 3; ++i) p[i] = camBase + camRight * t.p[i].x + camUp * t.p[i].y;
        vec3 rgb = t.emissive ? vec3(t.color) : vec3(t.color) * light;
        const float f = t.emissive ? glowFog : fog;
        rgb = fogColor_ + (rgb - fogColor_) * f;
        const vec4 cs[3] = {{rgb, t.color.a * t.fade[0]},
                            {rgb, t.color.a * t.fade[1]},
                            {rgb, t.color.a * t.fade[2]}};
        CameraTriangle(p, cs, true);
    }
    // Slightly in front of the floor under its feet.
    EndGroup((worldToCamera_ * vec4(base, 1.0f)).z - 0.05f, true);
}

// Works out a style, an age and a colour and leaves the picture to DrawEffect; the system's
// individual particles are not read.
void WorldRenderer::DrawParticles(engine::ParticleSystem& system) {
    // A one-shot system lasts until a particle born at its very end has died: a duration of 1 and
    // a lifetime of 0.5 give 1.5 seconds. A looping one repeats every lifetime. The lower bound
    // keeps fmod and DrawEffect's division away from zero.
    const float lifetime = system.loop()
                               ? std::max(0.1f, system.startLifetime())
                               : std::max(0.1f, system.duration() + system.startLifetime());
    if (!system.isPlaying()) return;
    float t = system.time();
    if (system.loop()) t = std::fmod(t, lifetime);
    engine::GameObject* object = system.gameObject();
    vec4 color = ToVec(system.startColor());
    // Later sources override earlier ones: the object's name, a shader that is not "Standard", a
    // material named for lightning or a shockwave, then a visual effect's asset. The parent's name
    // is used below if none of that mentions lightning or shock and the parent does.
    std::string_view style = object->name();
    if (auto* r = object->GetComponent<engine::ParticleSystemRenderer>()) {
        if (auto m = r->sharedMaterial()) {
            if (m->HasProperty("_Color")) color *= ToVec(m->color());
            if (!m->shader().empty() && m->shader() != "Standard") style = m->shader();
            if (ContainsNoCase(m->name(), "lightning") || ContainsNoCase(m->name(), "shockwave"))
                style = m->name();
        }
    }
    if (auto* ve = object->GetComponent<engine::VisualEffect>(); ve && !ve->asset().empty())
        style = ve->asset();
    if (!ContainsNoCase(style, "lightning") && !ContainsNoCase(style, "shock") &&
        object->parent()) {
        if (ContainsNoCase(object->parent()->name(), "lightning") ||
            ContainsNoCase(object->parent()->name(), "shock"))
            style = object->parent()->name();
    }
    DrawEffect(style, {}, *object, t, lifetime, color, static_cast<uint32_t>(system.serial()));
}

// Draws an effect by the time since its last event. The clock is kept per effect, and its
// lastFrame is refreshed before any early return, so an active effect is not forgotten while it is
// idle.
void WorldRenderer::DrawVisualEffect(engine::VisualEffect& effect) {
    if (effect.gameObject()->GetComponent<engine::ParticleSystem>()) return;  // drawn as particles
    EffectClock& clock = effectClocks_[effect.serial()];
    clock.lastFrame = frame_;
    const auto& events = effect.sentEvents();
    // A changed number of events means something was sent since the last frame; the newest one
    // decides, so a stop after a start within one frame leaves the effect off.
    if (events.size() != clock.events) {
        clock.events = events.size();
        if (!events.empty() && events.back().name != "OnStop") clock.start = time_;
        // A start this far back makes the age exceed the lifetime, which keeps the effect hidden
        // until another event restarts it.
        if (!events.empty() && events.back().name == "OnStop") clock.start = -1e9f;
    }
    const bool dissolve = ContainsNoCase(effect.asset(), "dissolve");
    const float lifetime = effect.HasProperty("Lifetime") ? effect.GetFloat("Lifetime")
                           : dissolve                     ? 1.4f
                                                          : 0.8f;
    const float t = time_ - clock.start;
    if (t < 0.0f || t > lifetime) return;
    vec4 color = effect.HasProperty("Color") ? effect.GetVector4("Color") : vec4(1.0f);
    if (auto* r = effect.gameObject()->GetComponent<engine::Renderer>()) {
        // The material's colour replaces the effect's own, whereas DrawParticles multiplies the
        // two.
        if (auto m = r->sharedMaterial(); m && m->HasProperty("_Color")) color = ToVec(m->color());
    }
    DrawEffect(effect.asset(), effect.gameObject()->name(), *effect.gameObject(), t, lifetime,
               color, static_cast<uint32_t>(effect.serial()));
}

// Chooses the picture by words found in either name, and the first branch that matches wins: a
// name with both "bolt" and "ring" draws lightning. Words also match inside longer ones, and names
// that match nothing get sparks.
void WorldRenderer::DrawEffect(std::string_view styleA, std::string_view styleB,
                               engine::GameObject& object, float time, float lifetime,
                               const vec4& color, uint32_t seed) {
    auto Is = [&](std::string_view word) {
        return ContainsNoCase(styleA, word) || ContainsNoCase(styleB, word);
    };
    const vec3 at = object.transform()->position();
    const float scale = std::max(0.05f, std::abs(object.transform()->lossyScale().y));
    const float life = std::clamp(time / lifetime, 0.0f, 1.0f);
    if (Is("lightning") || Is("bolt") || Is("thunder")) {
        DrawLightning(at, time, lifetime, color, seed, scale);
    } else if (Is("shock") || Is("ring") || Is("wave")) {
        const bool inverse = Is("inverse");
        // An inverse wave plays its growth and travel backwards, yet still fades with age.
        const float k = inverse ? 1.0f - life : life;
        vec4 c = color;
        c.a *= (1.0f - life) * 0.9f;
        // The ring travels along the world's z axis as it grows. Halfway through at scale 1 it is
        // 4.5 units out with a radius of 0.6 + 1.3 = 1.9 and 0.45 of the colour's alpha.
        const vec3 centre = at + vec3(0.0f, 0.0f, k * 9.0f * scale);
        DrawRing(centre, (0.6f + k * 2.6f) * scale, 0.22f * scale, c);
        vec4 soft = c;
        soft.a *= 0.35f;
        DrawRing(centre - vec3(0, 0, 0.4f * scale), (0.5f + k * 2.4f) * scale, 0.6f * scale, soft);
    } else if (Is("dissolve") || Is("ember")) {
        // Embers drifting up off a dissolving body, in its edge colour.
        const vec4 ember = color == vec4(1.0f) ? vec4(1.0f, 0.6f, 0.2f, 1.0f) : color;
        const vec3 camRight = view_.rotation * vec3(1, 0, 0);
        const vec3 camUp = view_.rotation * vec3(0, 1, 0);
        BeginGroup();
        for (uint32_t i = 0; i < 28; ++i) {
            // Each ember has its own place in the climb and starts over on passing 1: a life of
            // 0.7 with a hash of 0.5 gives 0.2. The alpha below falls to zero toward the top,
            // which hides the jump back down.
            const float phase = std::fmod(life + WorldHash(seed, i), 1.0f);
            const vec3 p =
                at + vec3((WorldHash(seed, i + 40u) - 0.5f) * 1.0f +
                              std::sin(time * 3.0f + float(i)) * 0.1f,
                          -0.9f + phase * 2.6f, (WorldHash(seed, i + 80u) - 0.5f) * 0.4f) *
                         scale;
            const float r = (0.03f + WorldHash(seed, i + 120u) * 0.04f) * scale;
            vec4 c = ember;
            c.a *= (1.0f - phase) * (1.0f - life * 0.6f);
            const vec3 t1[3] = {p + camUp * r, p + camRight * r, p - camUp * r};
            const vec3 t2[3] = {p + camUp * r, p - camUp * r, p - camRight * r};
            const vec4 cs[3] = {c, c, c};
            Triangle(t1, cs, true);
            Triangle(t2, cs, true);
        }
        // Counted as 0.3 nearer than it stands, so the embers are painted over the body they rise
        // from. Sparks and lightning use the same device with 0.2 and 0.4.
        EndGroup((worldToCamera_ * vec4(at, 1.0f)).z - 0.3f);
    } else {
        DrawSparks(at, time, lifetime, color, seed, scale);
    }
}

// Lays a flat strip from a to b whose width is turned to the camera: the cross product is at right
// angles to both the beam and the line of sight. The triangles are added as part of a group, so
// the caller has to have one open.
void WorldRenderer::Beam(const vec3& a, const vec3& b, float width, const vec4& color) {
    const vec3 mid = (a + b) * 0.5f;
    vec3 side = glm::cross(b - a, mid - view_.position);
    const float len = glm::length(side);
    // The cross product vanishes for a beam without length or one pointing straight at the eye;
    // there is nothing to see then, and the division below would fail.
    if (len < 1e-6f) return;
    side *= width * 0.5f / len;
    const vec3 t1[3] = {a - side, b - side, b + side};
    const vec3 t2[3] = {a - side, b + side, a + side};
    const vec4 c[3] = {color, color, color};
    Triangle(t1, c, true);
    Triangle(t2, c, true);
}

// Draws a jagged bolt with a halo, two forks and a flash. Its shape comes entirely from hashes of
// the seed and a time step, so it stands still within a step, jumps at the next and needs no
// memory.
void WorldRenderer::DrawLightning(const vec3& at, float time, float lifetime, const vec4& color,
                                  uint32_t seed, float scale) {
    const float life = std::clamp(time / lifetime, 0.0f, 1.0f);
    // Full strength for the first 60 percent, then a straight fade: a life of 0.8 gives 0.5.
    float alpha = life < 0.6f ? 1.0f : 1.0f - (life - 0.6f) / 0.4f;
    // The bolt takes a new shape every 0.06 seconds; a time of 0.15 is step 2.
    const uint32_t step = static_cast<uint32_t>(time / 0.06f);
    alpha *= 0.75f + 0.25f * WorldHash(seed, step + 991u);
    if (alpha <= 0.0f) return;
    const vec3 top = at + vec3((WorldHash(seed, step) - 0.5f) * 1.2f, 4.5f, 0.3f) * scale;
    const vec3 bottom = at + vec3(0.0f, 1.1f, 0.0f) * scale;
    constexpr int kSegments = 10;
    vec3 points[kSegments + 1];
    for (int i = 0; i <= kSegments; ++i) {
        const float t = float(i) / kSegments;
        vec3 p = top + (bottom - top) * t;
        // The end points stay unshifted, so the bolt keeps meeting its origin and the place it
        // strikes.
        if (i > 0 && i < kSegments) {
            p.x += (WorldHash(seed + step * 31u, uint32_t(i)) - 0.5f) * 0.55f * scale;
            p.z += (WorldHash(seed + step * 17u, uint32_t(i)) - 0.5f) * 0.3f * scale;
        }
        points[i] = p;
    }
    vec4 glow{vec3(color), 0.3f * alpha};
    vec4 core{glm::mix(vec3(color), vec3(1.0f), 0.65f), alpha};
    BeginGroup();
    // Inside a group the order of the calls is the order of painting: the wide glow first, then
    // the forks, and the bright core over both.
    for (int i = 0; i < kSegments; ++i) Beam(points[i], points[i + 1], 0.34f * scale, glow);
    // Two forks from the upper half.
    for (uint32_t b = 0; b < 2; ++b) {
        // Starts a fork at point 2 to 5, or 6 should the hash reach 1, counted from the top and
        // well inside the 11 points.
        const int from = 2 + int(WorldHash(seed + step, 50u + b) * 4.0f);
        vec3 p = points[from];
        const float dir = b ? 1.0f : -1.0f;
        for (uint32_t k = 0; k < 3; ++k) {
            const vec3 q = p + vec3(dir * (0.2f + WorldHash(seed + step, 60u + k + b * 7u) * 0.3f),
                                    -0.45f, 0.0f) *
                                   scale;
            Beam(p, q, 0.05f * scale, core);
            p = q;
        }
    }
    for (int i = 0; i < kSegments; ++i) Beam(points[i], points[i + 1], 0.09f * scale, core);
    // The flash where it strikes.
    const vec3 camRight = view_.rotation * vec3(1, 0, 0);
    const vec3 camUp = view_.rotation * vec3(0, 1, 0);
    const float r = (0.55f + 0.2f * WorldHash(seed, step + 7u)) * scale;
    vec4 flash{vec3(color), 0.45f * alpha};
    for (int i = 0; i < 12; ++i) {
        const float a0 = glm::two_pi<float>() * float(i) / 12.0f;
        const float a1 = glm::two_pi<float>() * float(i + 1) / 12.0f;
        const vec3 p[3] = {bottom, bottom + (camRight * std::cos(a0) + camUp * std::sin(a0)) * r,
                           bottom + (camRight * std::cos(a1) + camUp * std::sin(a1)) * r};
        // Each slice runs from the core's colour in the middle to full transparency at the rim, so
        // the flash has no visible edge.
        const vec4 c[3] = {core, vec4(vec3(flash), 0.0f), vec4(vec3(flash), 0.0f)};
        Triangle(p, c, true);
    }
    EndGroup((worldToCamera_ * vec4(at, 1.0f)).z - 0.4f);
}

// Builds a soft band from three circles: clear on the inside, full colour at the radius and clear
// again outside. A radius of 1.9 and a width of 0.22 fade between 1.68 and 2.12. The ring lies in
// the world's xy plane and does not turn toward the camera.
void WorldRenderer::DrawRing(const vec3& at, float radius, float width, const vec4& color) {
    if (color.a <= 0.0f || radius <= 0.0f) return;
    constexpr int kSegments = 36;
    const vec4 clear{vec3(color), 0.0f};
    for (int i = 0; i < kSegments; ++i) {
        const float a0 = glm::two_pi<float>() * float(i) / kSegments;
        const float a1 = glm::two_pi<float>() * float(i + 1) / kSegments;
        const vec3 d0{std::cos(a0), std::sin(a0), 0.0f}, d1{std::cos(a1), std::sin(a1), 0.0f};
        const vec3 i0 = at + d0 * (radius - width), i1 = at + d1 * (radius - width);
        const vec3 m0 = at + d0 * radius, m1 = at + d1 * radius;
        const vec3 o0 = at + d0 * (radius + width), o1 = at + d1 * (radius + width);
        const vec3 q1[3] = {i0, m0, m1}, q2[3] = {i0, m1, i1};
        const vec3 q3[3] = {m0, o0, o1}, q4[3] = {m0, o1, m1};
        // Each colour follows the corner at the same index in q1 to q4: inner and outer corners
        // are clear, middle ones coloured.
        const vec4 ca[3] = {clear, color, color}, cb[3] = {clear, color, clear};
        const vec4 cc[3] = {color, clear, clear}, cd[3] = {color, clear, color};
        Triangle(q1, ca);
        Triangle(q2, cb);
        Triangle(q3, cc);
        Triangle(q4, cd);
    }
}

// Throws 18 small diamonds outward on paths computed from the time alone, so no spark is stored
// between frames and any moment can be drawn directly.
void WorldRenderer::DrawSparks(const vec3& at, float time, float lifetime, const vec4& color,
                               uint32_t seed, float scale) {
    const float life = std::clamp(time / lifetime, 0.0f, 1.0f);
    const vec3 camRight = view_.rotation * vec3(1, 0, 0);
    const vec3 camUp = view_.rotation * vec3(0, 1, 0);
    BeginGroup();
    for (uint32_t i = 0; i < 18; ++i) {
        const float a = WorldHash(seed, i) * glm::two_pi<float>();
        const float up = 0.4f + WorldHash(seed, i + 100u) * 1.2f;
        const float speed = 1.0f + WorldHash(seed, i + 200u) * 2.0f;
        const vec3 v{std::cos(a) * speed, up * 2.0f, std::sin(a) * speed * 0.5f};
        // Speed times time less a growing fall: rising at 2 units a second, a spark is at 0.8 -
        // 0.4 = 0.4 after 0.4 seconds.
        const vec3 p = at + (v * time + vec3(0.0f, -2.5f * time * time, 0.0f)) * scale;
        const float r = (0.05f + WorldHash(seed, i + 300u) * 0.05f) * scale * (1.0f - life * 0.5f);
        vec4 c = color;
        c.a *= 1.0f - life;
        const vec3 t1[3] = {p + camUp * r, p + camRight * r, p - camUp * r};
        const vec3 t2[3] = {p + camUp * r, p - camUp * r, p - camRight * r};
        const vec4 cs[3] = {c, c, c};
        Triangle(t1, cs, true);
        Triangle(t2, cs, true);
    }
    EndGroup((worldToCamera_ * vec4(at, 1.0f)).z - 0.2f);
}

void WorldRenderer::Triangle(const vec3 (&p)[3], const vec4 (&c)[3], bool group, bool farthest) {
    const vec3 q[3] = {vec3(worldToCamera_ * vec4(p[0], 1.0f)),
                       vec3(worldToCamera_ * vec4(p[1], 1.0f)),
                       vec3(worldToCamera_ * vec4(p[2], 1.0f))};
    CameraTriangle(q, c, group, farthest);
}

// Takes corners in camera space, with z pointing forward, drops triangles that cannot be seen,
// cuts the rest at the near plane and appends their screen vertices to staged_. One that crosses
// the far plane is drawn whole; just those entirely beyond it are dropped.
void WorldRenderer::CameraTriangle(const vec3 (&p)[3], const vec4 (&c)[3], bool group,
                                   bool farthest) {
    struct V {
        vec3 p;
        vec4 c;
    };
    V in[3];
    int outside[4] = {0, 0, 0, 0};  // left, right, below, above
    for (int i = 0; i < 3; ++i) {
        in[i].p = p[i];
        in[i].c = c[i];
        // Behind the eye the half width would turn negative and swap the sides, so such corners
        // are measured against 0.
        const float hx = std::max(in[i].p.z, 0.0f) * tanHalf_ * aspect_;
        const float hy = std::max(in[i].p.z, 0.0f) * tanHalf_;
        outside[0] += in[i].p.x < -hx;
        outside[1] += in[i].p.x > hx;
        outside[2] += in[i].p.y < -hy;
        outside[3] += in[i].p.y > hy;
    }
    // All three corners have to be beyond the same side; a large triangle with its corners beyond
    // different sides may still cross the view.
    if (outside[0] == 3 || outside[1] == 3 || outside[2] == 3 || outside[3] == 3) return;
    const float nearZ = view_.nearClipPlane;
    const float farZ = view_.farClipPlane;
    if (in[0].p.z > farZ && in[1].p.z > farZ && in[2].p.z > farZ) return;
    // Cutting a triangle with one plane leaves at most four corners.
    V poly[4];
    int n = 0;
    for (int i = 0; i < 3; ++i) {
        const V& a = in[i];
        const V& b = in[(i + 1) % 3];
        // Walks the edges, keeping corners beyond the near plane and adding a point where an edge
        // crosses it. With the plane at 0.3, an edge from 0.1 to 0.5 is cut at t = 0.5, and the
        // colour is blended there too. Without the cut, corners at or behind the eye would divide
        // by zero or come out mirrored.
        const bool ina = a.p.z >= nearZ, inb = b.p.z >= nearZ;
        if (ina) poly[n++] = a;
        if (ina != inb && n < 4) {
            const float t = (nearZ - a.p.z) / (b.p.z - a.p.z);
            poly[n++] = V{a.p + (b.p - a.p) * t, a.c + (b.c - a.c) * t};
        }
    }
    if (n < 3) return;
    const uint32_t start = static_cast<uint32_t>(staged_.size());
    float depth = 0.0f, far = 0.0f;
    SDL_Vertex v[4];
    for (int i = 0; i < n; ++i) {
        const vec3& q = poly[i].p;
        depth += q.z;
        far = std::max(far, q.z);
        // Dividing by depth gives -1..1 across the view, which is then mapped to pixels. The y
        // value is subtracted from the height because SDL counts rows downward.
        const float sx = (q.x / (q.z * tanHalf_ * aspect_) * 0.5f + 0.5f) * float(width_);
        const float sy = float(height_) - (q.y / (q.z * tanHalf_) * 0.5f + 0.5f) * float(height_);
        v[i].position = SDL_FPoint{sx, sy};
        v[i].color =
            SDL_Color{Byte(poly[i].c.r), Byte(poly[i].c.g), Byte(poly[i].c.b), Byte(poly[i].c.a)};
        v[i].tex_coord = SDL_FPoint{0.0f, 0.0f};
    }
    // A fan around the first corner: four corners become the triangles 0, 1, 2 and 0, 2, 3.
    for (int i = 1; i + 1 < n; ++i) {
        staged_.push_back(v[0]);
        staged_.push_back(v[i]);
        staged_.push_back(v[i + 1]);
    }
    // Inside a group EndGroup adds a single span for everything, so no span is added here.
    // Otherwise the triangle sorts by its farthest corner or by the mean of its corners.
    if (!group)
        spans_.push_back(Span{farthest ? far : depth / float(n), start,
                              static_cast<uint32_t>(staged_.size()) - start});
}

// Turns everything staged since BeginGroup into one span; a group that was clipped away entirely
// adds none. There is a single groupStart_, so groups cannot be nested. alone makes Flush keep the
// span out of its neighbours' runs.
void WorldRenderer::EndGroup(float depth, bool alone) {
    const uint32_t end = static_cast<uint32_t>(staged_.size());
    if (end > groupStart_) spans_.push_back(Span{depth, groupStart_, end - groupStart_, alone});
}

// Sorts the frame's spans, copies their vertices into ordered_ in painting order, then cuts that
// into runs of one kind and small extent, each a command in the list, with the figures made of
// pieces slipped in at their places.
void WorldRenderer::Flush() {
    // Far to near, then in the order recorded: one integer key a span (the
    // depth's bits turned so that they order as the floats do, the farthest
    // first, above the first vertex), so the sort compares integers and
    // moves small records, not the spans.
    spanOrder_.clear();
    for (uint32_t i = 0; i < uint32_t(spans_.size()); ++i) {
        uint32_t bits = std::bit_cast<uint32_t>(spans_[i].depth + 0.0f);  // -0 as +0
        // Depth 1 has the bits 3F800000 and becomes BF800000, depth 2 goes from 40000000 to
        // C0000000; inverted in the key they are 407FFFFF and 3FFFFFFF, so the farther one sorts
        // first. Negative depths have their bits flipped because they would otherwise sort
        // backwards.
        bits = (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;         // ascending
        spanOrder_.push_back(SpanOrder{uint64_t(~bits) << 32 | spans_[i].start, i});
    }
    // Starts can be equal as well, since a figure's span adds no vertices and the next span begins
    // at the same place; the index settles the order then.
    std::sort(spanOrder_.begin(), spanOrder_.end(), [](const SpanOrder& a, const SpanOrder& b) {
        return a.key != b.key ? a.key < b.key : a.index < b.index;
    });
    breaks_.clear();
    figureAt_.clear();
    for (const SpanOrder& o : spanOrder_) {
        const Span& s = spans_[o.index];
        if (s.figure >= 0) {
            // Remembers how many vertices come before the figure, which is the point where Figures
            // interrupts the triangles.
            figureAt_.emplace_back(ordered_.size(), s.figure);
            continue;
        }
        // A break before and after keeps a span that stands alone from sharing a run with either
        // neighbour.
        if (s.alone) breaks_.push_back(ordered_.size());
        ordered_.insert(ordered_.end(), staged_.begin() + s.start,
                        staged_.begin() + s.start + s.count);
        if (s.alone) breaks_.push_back(ordered_.size());
    }
    // A sentinel above any index, so the loop that consumes the breaks stops without checking for
    // the end of the list.
    breaks_.push_back(~size_t{0});
    // Opaque runs draw as triangles without blending: the software renderer
    // fills those straight into the target. Translucent triangles of one
    // colour are filled as rows of pixels (a blended triangle would go
    // through a temporary surface); shaded translucent ones as triangles.
    enum class Kind { Opaque, Flat, Shaded };
    auto KindOf = [&](size_t i) {
        const SDL_Color& a = ordered_[i].color;
        const SDL_Color& b = ordered_[i + 1].color;
        const SDL_Color& c = ordered_[i + 2].color;
        if (a.a == 255 && b.a == 255 && c.a == 255) return Kind::Opaque;
        const bool same = a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a && a.r == c.r &&
                          a.g == c.g && a.b == c.b && a.a == c.a;
        return same ? Kind::Flat : Kind::Shaded;
    };
    // A run is one command of the frame's list, so a change anywhere in it
    // redraws its whole box: a run takes in the next triangle only while
    // their box stays small. A flickering flame or a walking monster then
    // damages its own patch of the screen, not the scenery drawn beside it
    // in depth order, and a large figure moving its arms only its arms.
    constexpr float kLocalArea = 96.0f * 96.0f;
    size_t runStart = 0;
    Kind runKind = Kind::Opaque;
    float bx0 = 0.0f, by0 = 0.0f, bx1 = 0.0f, by1 = 0.0f;  // the run's box
    auto Submit = [&](size_t end) {
        // Nothing is pending, for example when two figures follow each other or a figure comes
        // first of all.
        if (end <= runStart) return;
        if (runKind == Kind::Flat) {
            for (size_t i = runStart; i < end; i += 3) {
                const SDL_FPoint p[3] = {ordered_[i].position, ordered_[i + 1].position,
                                         ordered_[i + 2].position};
                out_->Convex(p, 3, ordered_[i].color);
            }
        } else {
            out_->Triangles(ordered_.data() + runStart, static_cast<int>(end - runStart),
                            runKind == Kind::Shaded);
        }
        runStart = end;
    };
    // A figure drawn as pieces comes between the runs before and after it.
    size_t nextFigure = 0;
    const auto Figures = [&](size_t upTo) {
        for (; nextFigure < figureAt_.size() && figureAt_[nextFigure].first <= upTo; ++nextFigure) {
            // Sends the triangles behind the figure first, so that the figure is painted over
            // them.
            Submit(figureAt_[nextFigure].first);
            const ScreenFigure& f = figures_[size_t(figureAt_[nextFigure].second)];
            for (uint32_t k = f.first; k < f.first + f.count; ++k) {
                const ScreenPiece& piece = screenPieces_[k];
                const SDL_FPoint* p = piecePoints_.data() + piece.first;
                if (piece.smooth) {
                    out_->Faded(p, int(piece.count), piece.color);
                } else {
                    out_->Convex(p, int(piece.count), piece.color);
                }
            }
        }
    };
    size_t nextBreak = 0;
    for (size_t i = 0; i + 2 < ordered_.size(); i += 3) {
        // Afterwards runStart has moved up to the figure's place, so the triangle at i opens a new
        // run and nothing is joined across the figure.
        if (nextFigure < figureAt_.size() && figureAt_[nextFigure].first <= i) Figures(i);
        const Kind kind = KindOf(i);
        // Several breaks can share an index, as when one lone span ends where the next begins, so
        // the loop takes them all and notes whether one falls on this triangle.
        bool breaks = false;
        while (breaks_[nextBreak] <= i) breaks |= breaks_[nextBreak++] == i;
        float x0 = ordered_[i].position.x, y0 = ordered_[i].position.y, x1 = x0, y1 = y0;
        for (size_t k = i + 1; k < i + 3; ++k) {
            x0 = std::min(x0, ordered_[k].position.x), x1 = std::max(x1, ordered_[k].position.x);
            y0 = std::min(y0, ordered_[k].position.y), y1 = std::max(y1, ordered_[k].position.y);
        }
        const float ux0 = std::min(bx0, x0), uy0 = std::min(by0, y0);
        const float ux1 = std::max(bx1, x1), uy1 = std::max(by1, y1);
        // The limit is tested on the joint box: growing a run to 100 by 90 pixels stays within
        // 9216, to 100 by 100 does not. A single triangle larger than that still gets a run of its
        // own, as the test just governs joining.
        if (i > runStart && !breaks && kind == runKind && (ux1 - ux0) * (uy1 - uy0) <= kLocalArea) {
            bx0 = ux0, by0 = uy0, bx1 = ux1, by1 = uy1;
            continue;
        }
        Submit(i);
        runKind = kind;
        bx0 = x0, by0 = y0, bx1 = x1, by1 = y1;
    }
    // Draws the figures nearer than the last triangle checked, each after the triangles behind it;
    // the final Submit sends whatever is still pending.
    Figures(~size_t{0});
    Submit(ordered_.size());
}

}  // namespace platform::sdl

/*
 * Works out how canvases map to pixels, which canvas each one belongs to, the order they draw in,
 * and which elements need layout. A canvas finds its root or sorting canvas by climbing the parent
 * objects each time it is asked, so no stored link goes stale when objects are moved.
 * SortedCanvases and ForceUpdateCanvases keep their working lists in static vectors to reuse the
 * storage, so neither can run on two threads at once.
 */
#include "engine/Canvas.h"
#include "engine/ContentSizeFitter.h"
#include "engine/LayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/EventSystem.h"
#include "engine/GameObject.h"
#include "engine/LayoutRebuilder.h"
#include "engine/RectTransform.h"
#include "engine/SceneManager.h"

namespace engine {

void Canvas::OnEnable() {
    EventSystem::EnsureExists();
}

// Without a running engine the size equals the default reference resolution, so a canvas with
// default settings then has a scale factor of 1.
glm::vec2 Canvas::screenSize() const {
    Engine* engine = Engine::current();
    return engine ? engine->screenSize() : glm::vec2(1080.0f, 1920.0f);
}

// Nested canvases take the root's factor, so their own scale settings have no effect. Unusable
// settings or sizes give 1 instead of zero, because callers divide by the result.
float Canvas::scaleFactor() const {
    if (!isRootCanvas()) return rootCanvas()->scaleFactor();
    if (scaleMode_ == ScaleMode::ConstantPixelSize) return constantScale_ > 0 ? constantScale_ : 1;
    glm::vec2 screen = screenSize();
    if (referenceResolution_.x <= 0.0f || referenceResolution_.y <= 0.0f || screen.x <= 0.0f ||
        screen.y <= 0.0f) {
        return 1.0f;
    }
    // Blending logarithms gives a geometric mean of the two ratios. A 1080 x 2400 screen against
    // 1080 x 1920 has ratios 1 and 1.25; with match 0.5 the factor is the square root of 1.25,
    // about 1.118.
    float logW = std::log2(screen.x / referenceResolution_.x);
    float logH = std::log2(screen.y / referenceResolution_.y);
    float m = std::clamp(match_, 0.0f, 1.0f);
    return std::exp2(logW + (logH - logW) * m);
}

glm::vec2 Canvas::screenSizeInCanvasUnits() const {
    return screenSize() / scaleFactor();
}

// The search starts at the parent to leave out this object's own canvas, and passes true so that a
// canvas on an inactive ancestor still counts.
bool Canvas::isRootCanvas() const {
    GameObject* parent = gameObject()->parent();
    return !parent || !parent->GetComponentInParent<Canvas>(true);
}

Canvas* Canvas::rootCanvas() const {
    Canvas* root = const_cast<Canvas*>(this);
    for (GameObject* o = gameObject()->parent(); o; o = o->parent()) {
        // No stop at the first match: each canvas higher up replaces the last, which leaves the
        // outermost.
        if (Canvas* c = o->GetComponent<Canvas>()) root = c;
    }
    return root;
}

const Canvas* Canvas::sortingCanvas() const {
    if (isRootCanvas() || overrideSorting_) return this;
    // The parent and its enclosing canvas exist here, since isRootCanvas() was false. The
    // recursion ends at the first overriding canvas or at the root.
    return gameObject()->parent()->GetComponentInParent<Canvas>(true)->sortingCanvas();
}

RectTransform* Canvas::rectTransform() const {
    return AsRectTransform(transform());
}

std::vector<Canvas*> Canvas::SortedCanvases() {
    std::vector<Canvas*> out;
    SortedCanvases(out);
    return out;
}

void Canvas::SortedCanvases(std::vector<Canvas*>& out) {
    static std::vector<Canvas*> all;
    FindObjectsOfType(all);
    out.clear();
    for (Canvas* canvas : all) {
        // Nested canvases without overrideSorting are left out, as they resolve to an enclosing
        // canvas.
        if (canvas->isActiveAndEnabled() && canvas->sortingCanvas() == canvas) {
            out.push_back(canvas);
        }
    }
    // By order, then creation (the order found): a stable sort without the
    // temporary buffer std::stable_sort allocates.
    std::sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) {
        return a->sortingOrder() != b->sortingOrder() ? a->sortingOrder() < b->sortingOrder()
                                                      : a->serial() < b->serial();
    });
}

namespace {

// Disabled components are passed over, not taken as an answer, so an enabled fitter after a
// disabled group still counts.
bool HasLayoutComponent(const GameObject& object) {
    for (const auto& component : object.components()) {
        if (auto* group = dynamic_cast<const LayoutGroup*>(component.get());
            group && group->enabled())
            return true;
        if (auto* fitter = dynamic_cast<const ContentSizeFitter*>(component.get());
            fitter && fitter->enabled())
            return true;
    }
    return false;
}

}  // namespace

void Canvas::ForceUpdateCanvases() {
    // Layout only changes what sits under a layout group or a size fitter, so the
    // rebuild starts at each outermost such element under a live root canvas
    // instead of walking every canvas's whole tree each frame.
    static std::vector<RectTransform*> roots;
    static std::vector<const GameObject*> relevant;
    roots.clear();
    relevant.clear();
    auto consider = [](Component* component) {
        GameObject* object = component->gameObject();
        // Recorded before the early returns below, so the ancestors of every enabled group and
        // fitter are listed, even those whose object starts no rebuild.
        for (const GameObject* up = object; up; up = up->parent()) relevant.push_back(up);
        auto* rt = AsRectTransform(object->transform());
        if (!rt || !object->activeInHierarchy()) return;
        for (GameObject* up = object->parent(); up; up = up->parent())
            if (HasLayoutComponent(*up)) return;  // rebuilt with its outermost ancestor
        Canvas* canvas = object->GetComponentInParent<Canvas>();
        if (!canvas) return;
        Canvas* root = canvas->rootCanvas();
        if (!root || !root->isActiveAndEnabled()) return;
        // An object with both a group and a fitter comes through here twice but must be rebuilt
        // once.
        if (std::find(roots.begin(), roots.end(), rt) == roots.end()) roots.push_back(rt);
    };
    static std::vector<LayoutGroup*> groups;
    static std::vector<ContentSizeFitter*> fitters;
    FindObjectsOfType(groups);
    FindObjectsOfType(fitters);
    for (LayoutGroup* group : groups)
        if (group->enabled()) consider(group);
    for (ContentSizeFitter* fitter : fitters)
        if (fitter->enabled()) consider(fitter);
    // Sorting by address brings duplicates together, since std::unique drops only adjacent ones.
    // Shared ancestors are entered once per group or fitter below them.
    std::sort(relevant.begin(), relevant.end());
    relevant.erase(std::unique(relevant.begin(), relevant.end()), relevant.end());
    for (RectTransform* rt : roots) LayoutRebuilder::Rebuild(*rt, relevant);
}

}  // namespace engine

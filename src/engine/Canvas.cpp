#include "engine/Canvas.h"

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

glm::vec2 Canvas::screenSize() const {
    Engine* engine = Engine::current();
    return engine ? engine->screenSize() : glm::vec2(1080.0f, 1920.0f);
}

float Canvas::scaleFactor() const {
    if (!isRootCanvas()) return rootCanvas()->scaleFactor();
    if (scaleMode_ == ScaleMode::ConstantPixelSize) return constantScale_ > 0 ? constantScale_ : 1;
    glm::vec2 screen = screenSize();
    if (referenceResolution_.x <= 0.0f || referenceResolution_.y <= 0.0f || screen.x <= 0.0f ||
        screen.y <= 0.0f) {
        return 1.0f;
    }
    float logW = std::log2(screen.x / referenceResolution_.x);
    float logH = std::log2(screen.y / referenceResolution_.y);
    float m = std::clamp(match_, 0.0f, 1.0f);
    return std::exp2(logW + (logH - logW) * m);
}

glm::vec2 Canvas::screenSizeInCanvasUnits() const {
    return screenSize() / scaleFactor();
}

bool Canvas::isRootCanvas() const {
    GameObject* parent = gameObject()->parent();
    return !parent || !parent->GetComponentInParent<Canvas>(true);
}

Canvas* Canvas::rootCanvas() const {
    Canvas* root = const_cast<Canvas*>(this);
    for (GameObject* o = gameObject()->parent(); o; o = o->parent()) {
        if (Canvas* c = o->GetComponent<Canvas>()) root = c;
    }
    return root;
}

const Canvas* Canvas::sortingCanvas() const {
    if (isRootCanvas() || overrideSorting_) return this;
    return gameObject()->parent()->GetComponentInParent<Canvas>(true)->sortingCanvas();
}

RectTransform* Canvas::rectTransform() const {
    return dynamic_cast<RectTransform*>(transform());
}

std::vector<Canvas*> Canvas::SortedCanvases() {
    std::vector<Canvas*> out;
    for (Canvas* canvas : FindObjectsOfType<Canvas>()) {
        if (canvas->isActiveAndEnabled() && canvas->sortingCanvas() == canvas) {
            out.push_back(canvas);
        }
    }
    std::stable_sort(out.begin(), out.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder() < b->sortingOrder(); });
    return out;
}

void Canvas::ForceUpdateCanvases() {
    for (Canvas* canvas : FindObjectsOfType<Canvas>()) {
        if (canvas->isActiveAndEnabled() && canvas->isRootCanvas()) {
            if (RectTransform* rt = canvas->rectTransform()) LayoutRebuilder::Rebuild(*rt);
        }
    }
}

}  // namespace engine

/*
 * Fits a physics shape to an interface rectangle in two stages: the Load coroutine measures until
 * the size is usable, then AddShape creates the collider. The measured width and height stay
 * behind as the reference that Update compares with the live rectangle to decide on a Reload.
 */
#include "services/presentation/Collider.h"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "engine/BoxCollider2D.h"
#include "engine/CircleCollider2D.h"
#include "engine/GameObject.h"

namespace Korvane::Selvo {

void Collider::Start() {
    rect = dynamic_cast<engine::RectTransform*>(transform());
    if (!rect) {
        // With rect left null, Update and Reload return at once, so the component stays idle.
        spdlog::error("Collider on \"{}\": the object has no interface rectangle to fit",
                      gameObject()->name());
        return;
    }
    loading_ = StartCoroutine(Load());
}

void Collider::Update() {
    if (!autoSize || !rect) return;
    const engine::Rect now = rect->rect();
    // Only shrinking counts: from a width of 100, 99.9 is within the tolerance and 99.7 triggers a
    // reload. Growth gives a negative difference.
    if (width - now.width > kShrinkTolerance || height - now.height > kShrinkTolerance) Reload();
}

void Collider::Reload() {
    if (!rect) return;
    // Ends a Load that may still be waiting, so that two don't run side by side.
    StopCoroutine(loading_);
    if (engine::Collider2D* old = shape()) engine::Destroy(old);
    loading_ = StartCoroutine(Load());
}

engine::Collider2D* Collider::shape() const {
    if (type == "Box") return GetComponent<engine::BoxCollider2D>();
    if (type == "Circle") return GetComponent<engine::CircleCollider2D>();
    return nullptr;
}

engine::Routine Collider::Load() {
    for (;;) {
        const engine::Rect measured = rect->rect();
        width = measured.width;
        height = measured.height;
        co_await engine::WaitUntil([this] { return !delayLoad; });
        // A rectangle with either side still zero goes round again and is measured anew.
        if (width != 0.0f && height != 0.0f) break;
    }
    AddShape();
}

void Collider::AddShape() {
    engine::GameObject* object = gameObject();
    if (type == "Box") {
        if (object->GetComponent<engine::BoxCollider2D>()) return;
        auto* box = object->AddComponent<engine::BoxCollider2D>();
        const glm::vec2 size{scaler * width, scaler * height};
        const glm::vec2 pivot = rect->pivot();
        box->setSize(size);
        box->setOffset({(0.5f - pivot.x) * size.x * scaler, (0.5f - pivot.y) * size.y * scaler});
        box->setIsTrigger(isTrigger);
    } else if (type == "Circle") {
        if (object->GetComponent<engine::CircleCollider2D>()) return;
        auto* circle = object->AddComponent<engine::CircleCollider2D>();
        // The shorter side decides: 100 by 60 with a scaler of 1 gives a radius of 30.
        circle->setRadius(scaler * std::min(width / 2.0f, height / 2.0f));
        circle->setIsTrigger(isTrigger);
    }
}

}  // namespace Korvane::Selvo

/*
 * Works out where interface rectangles lie by walking up the parent chain: a size comes from the
 * parent's size, the anchors and the size delta, and a screen matrix multiplies the placements of
 * the ancestors. The walk ends at a root canvas or where there is no parent rectangle. Results are
 * not stored, so each query sees the current values. Point conversion, corners, bounds and hit
 * tests build on rect and localToScreenMatrix.
 */
#include "engine/RectTransform.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>
#include <glm/matrix.hpp>

#include "engine/Canvas.h"
#include "engine/GameObject.h"

namespace engine {

namespace {

glm::mat3 Translate2D(const glm::vec2& t) {
    glm::mat3 m(1.0f);
    m[2] = glm::vec3(t, 1.0f);
    return m;
}

// Keeps only the x-y part of the 3D rotation, so a turn about z is exact and a tilt about x or y
// merely foreshortens the element.
glm::mat3 RotateScale2D(const glm::quat& q, const glm::vec3& scale) {
    glm::mat3 r = glm::mat3_cast(q);
    glm::mat3 m(1.0f);
    m[0] = glm::vec3(r[0][0] * scale.x, r[0][1] * scale.x, 0.0f);
    m[1] = glm::vec3(r[1][0] * scale.y, r[1][1] * scale.y, 0.0f);
    return m;
}

// The root canvas this transform stands for, when it is one.
Canvas* RootCanvasOn(const RectTransform& rt) {
    Canvas* canvas = rt.GetComponent<Canvas>();
    return canvas && canvas->isRootCanvas() ? canvas : nullptr;
}

}  // namespace

GameObject* RectTransform::CreateObject(std::string name, Transform* parent) {
    GameObject* object = GameObject::Create(std::move(name), parent);
    object->AddComponent<RectTransform>();
    return object;
}

void RectTransform::setAnchoredPosition(const glm::vec2& p) {
    setLocalPosition({p.x, p.y, localPosition().z});
}

void RectTransform::Stretch() {
    anchorMin_ = {0.0f, 0.0f};
    anchorMax_ = {1.0f, 1.0f};
    sizeDelta_ = {0.0f, 0.0f};
    pivot_ = {0.5f, 0.5f};
    setAnchoredPosition({0.0f, 0.0f});
}

RectTransform* RectTransform::parentRect() const {
    return AsRectTransform(parent());
}

glm::vec2 RectTransform::parentSize() const {
    if (RectTransform* p = parentRect()) return p->rect().size();
    return {0.0f, 0.0f};
}

Rect RectTransform::rect() const {
    glm::vec2 size;
    if (Canvas* root = RootCanvasOn(*this)) {
        size = root->screenSizeInCanvasUnits();
    } else {
        // Equal anchors cancel the parent's share and leave sizeDelta as the size. With parent
        // width 800, anchors 0 and 1 and delta -20, the width is 780.
        size = parentSize() * (anchorMax_ - anchorMin_) + sizeDelta_;
    }
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

glm::vec2 RectTransform::offsetMin() const {
    return anchoredPosition() - sizeDelta_ * pivot_;
}

glm::vec2 RectTransform::offsetMax() const {
    return anchoredPosition() + sizeDelta_ * (glm::vec2(1.0f) - pivot_);
}

void RectTransform::setOffsetMin(const glm::vec2& v) {
    glm::vec2 change = v - offsetMin();
    // Shrinking by the change and moving the pivot by its (1 - pivot) share keeps offsetMax in
    // place. With pivot 0.5, a change of 10 takes 10 off the size and moves the position by 5.
    sizeDelta_ -= change;
    setAnchoredPosition(anchoredPosition() + change * (glm::vec2(1.0f) - pivot_));
}

void RectTransform::setOffsetMax(const glm::vec2& v) {
    glm::vec2 change = v - offsetMax();
    sizeDelta_ += change;
    setAnchoredPosition(anchoredPosition() + change * pivot_);
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    if (axis < 0 || axis > 1) return;
    glm::vec2 parent = parentSize();
    // Solves the size formula of rect for the delta: size 300 in a parent of 800 with anchors 0.5
    // apart gives -100.
    sizeDelta_[axis] = size - parent[axis] * (anchorMax_[axis] - anchorMin_[axis]);
}

glm::mat3 RectTransform::localToScreenMatrix() const {
    if (Canvas* root = RootCanvasOn(*this)) {
        float k = root->scaleFactor();
        glm::mat3 scale(1.0f);
        scale[0][0] = k;
        scale[1][1] = k;
        // The root canvas's own origin lands at the screen centre, after canvas units are scaled
        // to pixels.
        return Translate2D(root->screenSize() * 0.5f) * scale;
    }
    RectTransform* p = parentRect();
    glm::mat3 parentMatrix = p ? p->localToScreenMatrix() : glm::mat3(1.0f);
    Rect parent = p ? p->rect() : Rect();
    // The reference is measured from the parent's pivot: in a parent 200 wide with pivot 0.5, both
    // anchors at 0 give x = -100.
    glm::vec2 reference =
        parent.min() + parent.size() * (anchorMin_ + (anchorMax_ - anchorMin_) * pivot_);
    // Applied right to left: scale and turn about the pivot, move into place in the parent, then
    // map the parent to the screen.
    return parentMatrix * Translate2D(reference + anchoredPosition()) *
           RotateScale2D(localRotation(), localScale());
}

glm::vec2 RectTransform::LocalToScreenPoint(const glm::vec2& local) const {
    return glm::vec2(localToScreenMatrix() * glm::vec3(local, 1.0f));
}

bool RectTransform::ScreenPointToLocalPoint(const glm::vec2& screen, glm::vec2& local) const {
    glm::mat3 m = localToScreenMatrix();
    float det = glm::determinant(m);
    if (std::abs(det) < 1e-12f) return false;
    local = glm::vec2(glm::inverse(m) * glm::vec3(screen, 1.0f));
    return true;
}

std::array<glm::vec2, 4> RectTransform::GetWorldCorners() const {
    Rect r = rect();
    glm::mat3 m = localToScreenMatrix();
    auto at = [&](float x, float y) { return glm::vec2(m * glm::vec3(x, y, 1.0f)); };
    return {at(r.xMin(), r.yMin()), at(r.xMin(), r.yMax()), at(r.xMax(), r.yMax()),
            at(r.xMax(), r.yMin())};
}

Rect RectTransform::screenRect() const {
    auto corners = GetWorldCorners();
    glm::vec2 lo = corners[0];
    glm::vec2 hi = corners[0];
    for (const auto& c : corners) {
        lo = glm::min(lo, c);
        hi = glm::max(hi, c);
    }
    return Rect::MinMax(lo.x, lo.y, hi.x, hi.y);
}

bool RectTransform::ContainsScreenPoint(const glm::vec2& screen) const {
    glm::vec2 local;
    // Testing in local space stays exact for a rotated element, whose screenRect covers more than
    // the element does.
    if (!ScreenPointToLocalPoint(screen, local)) return false;
    return rect().Contains(local);
}

Canvas* RectTransform::canvas() const {
    return GetComponentInParent<Canvas>(true);
}

}  // namespace engine

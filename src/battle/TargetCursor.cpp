/*
 * Update turns key presses into Move, which changes target_, and Pick, which raises the
 * controller's event for it. LateUpdate then drops a target that no longer counts as living and
 * lets Place fit the brackets round it or hide them. The monsters are gathered and sorted afresh
 * at each Move, so target_ is the only targeting state kept between frames. Awake builds the
 * canvas and the brackets that Place later resizes.
 */
#include "battle/TargetCursor.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include <glm/geometric.hpp>

#include "battle/BaseMonster.h"
#include "battle/Controller.h"
#include "battle/GameManager.h"
#include "battle/MonsterSilhouette.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/FocusNavigator.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/RectTransform.h"
#include "engine/SceneManager.h"

namespace Korvane::Cryptsum {

namespace {

using engine::KeyCode;

constexpr engine::Color kBracket{1.0f, 1.0f, 1.0f, 1.0f};
constexpr engine::Color kBracketEdge{0.0f, 0.0f, 0.0f, 0.85f};
// Canvas units: the length of a bracket's arms, their width, the dark edge.
constexpr float kArm = 46.0f;
constexpr float kWidth = 9.0f;
constexpr float kEdge = 4.0f;

// Anchors and pivot share one corner, so with a zero offset the bar grows inward from it: corner
// (1,1) with size (46,9) covers the 46 units left of the parent's top right corner and the 9 below
// it. The bar then follows that corner when Place resizes the brackets.
void AddBar(engine::Transform* parent, const std::string& name, glm::vec2 corner, glm::vec2 size,
            glm::vec2 offset, engine::Color color) {
    engine::GameObject* bar = engine::RectTransform::CreateObject(name, parent);
    auto* rect = bar->GetComponent<engine::RectTransform>();
    rect->setAnchors(corner, corner);
    rect->setPivot(corner);
    rect->setSizeDelta(size);
    rect->setAnchoredPosition(offset);
    auto* image = bar->AddComponent<engine::Image>();
    image->setColor(color);
    // Lets a tap on a bracket pass through to the monster it frames.
    image->setRaycastTarget(false);
}

// One corner: an L of two bars pointing into the figure, over a slightly
// larger dark L.
void AddCorner(engine::Transform* parent, glm::vec2 corner) {
    const glm::vec2 in{corner.x < 0.5f ? 1.0f : -1.0f, corner.y < 0.5f ? 1.0f : -1.0f};
    const std::string name = std::string("Corner") + (corner.y > 0.5f ? "Top" : "Bottom") +
                             (corner.x > 0.5f ? "Right" : "Left");
    // For corner (0,0), in is (1,1) and out is (-4,-4). The flat dark bar is then 54 by 17 and
    // spans -4 to 50 across and -4 to 13 up, which leaves a 4 unit rim round the white bar's 46 by
    // 9.
    const glm::vec2 out = -in * kEdge;
    AddBar(parent, name + "EdgeH", corner, {kArm + 2 * kEdge, kWidth + 2 * kEdge}, out,
           kBracketEdge);
    AddBar(parent, name + "EdgeV", corner, {kWidth + 2 * kEdge, kArm + 2 * kEdge}, out,
           kBracketEdge);
    AddBar(parent, name + "H", corner, {kArm, kWidth}, {0.0f, 0.0f}, kBracket);
    AddBar(parent, name + "V", corner, {kWidth, kArm}, {0.0f, 0.0f}, kBracket);
}

// Spawned monsters are deactivated and reused rather than destroyed, so a valid pointer is not
// enough: the object must also be active, undefeated and on the monster layer. Null counts as not
// living, which lets callers pass target_.get() unchecked.
bool IsLiving(const BaseMonster* monster) {
    return monster && monster->gameObject()->activeInHierarchy() && !monster->defeated &&
           monster->gameObject()->layer() == BaseMonster::kMonsterLayer;
}

}  // namespace

void TargetCursor::Awake() {
    // Its own layer under the play interface: the cursor marks the world, and the
    // keyboard and cards stay on top of it.
    engine::GameObject* canvas = engine::RectTransform::CreateObject("TargetCursorCanvas");
    canvas->AddComponent<engine::Canvas>()->setSortingOrder(-1);
    canvas_ = canvas;
    engine::GameObject* root =
        engine::RectTransform::CreateObject("TargetCursor", canvas->transform());
    brackets_ = root->GetComponent<engine::RectTransform>();
    // Both anchors sit at the canvas's lower left, so the anchored position Place sets is a
    // viewport fraction times the canvas size.
    brackets_->setAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
    for (glm::vec2 corner : {glm::vec2(0, 0), glm::vec2(1, 0), glm::vec2(0, 1), glm::vec2(1, 1)})
        AddCorner(root->transform(), corner);
    root->SetActive(false);
    engine::FocusNavigator::Claim(this, [this] { return InPlay(); });
}

bool TargetCursor::InPlay() const {
    GameManager* manager = GameManager::Instance();
    return manager && !GameManager::IsGameOver && !manager->IsRoomWon();
}

std::vector<BaseMonster*> TargetCursor::LivingMonsters() {
    std::vector<BaseMonster*> living;
    for (BaseMonster* m : engine::FindObjectsOfType<BaseMonster>())
        if (IsLiving(m)) living.push_back(m);
    engine::Camera* camera = engine::Camera::main();
    // Without a main camera, distances are measured from the world origin.
    const glm::vec3 eye = camera ? camera->transform()->position() : glm::vec3(0.0f);
    std::sort(living.begin(), living.end(), [&eye](BaseMonster* a, BaseMonster* b) {
        return glm::distance(a->transform()->position(), eye) <
               glm::distance(b->transform()->position(), eye);
    });
    return living;
}

void TargetCursor::Move(Step step) {
    const std::vector<BaseMonster*> living = LivingMonsters();
    if (living.empty()) {
        target_.reset();
        return;
    }
    BaseMonster* current = IsLiving(target_.get()) ? target_.get() : nullptr;
    const auto at = std::find(living.begin(), living.end(), current);
    // With no living target, whichever step was asked for lands on the nearest monster.
    if (!current || at == living.end()) {
        target_ = living.front();
        return;
    }
    const size_t i = static_cast<size_t>(at - living.begin());
    switch (step) {
        case Step::Further:
            target_ = living[(i + 1) % living.size()];
            return;
        case Step::Nearer:
            // Adding the size first keeps the unsigned index from wrapping below zero: with 3
            // monsters, i = 0 gives (0 + 3 - 1) % 3 = 2, so stepping nearer from the nearest goes
            // to the furthest.
            target_ = living[(i + living.size() - 1) % living.size()];
            return;
        case Step::Left:
        case Step::Right: {
            engine::Camera* camera = engine::Camera::main();
            if (!camera) return;
            const float from = camera->WorldToScreenPoint(current->transform()->position()).x;
            // The sign makes dx positive on the wanted side: going Left from x 500, a monster at
            // 420 gives -80 * -1 = 80.
            const float sign = step == Step::Right ? 1.0f : -1.0f;
            BaseMonster* best = nullptr;
            float nearest = std::numeric_limits<float>::max();
            for (BaseMonster* m : living) {
                const float dx =
                    (camera->WorldToScreenPoint(m->transform()->position()).x - from) * sign;
                // Monsters level with the current one on screen are skipped. On equal distances
                // the earlier in the list wins, which is the one nearer the camera.
                if (m == current || dx <= 0.0f || dx >= nearest) continue;
                nearest = dx;
                best = m;
            }
            // With nothing on that side the cursor stays where it is.
            if (best) target_ = best;
            return;
        }
    }
}

void TargetCursor::Pick() {
    // With no living target the first press only places the cursor; it takes another press to
    // pick.
    if (!IsLiving(target_.get())) {
        Move(Step::Further);
        return;
    }
    if (controller) controller->SelectTarget.Invoke(target_->gameObject());
}

void TargetCursor::Update() {
    using engine::Input;
    if (!InPlay()) {
        target_.reset();
        return;
    }
    // The keys are tested independently, moves before picks, so a move and a pick in the same
    // frame pick the monster just reached.
    if (Input::GetKeyDown(KeyCode::Tab)) {
        const bool back = Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift);
        Move(back ? Step::Nearer : Step::Further);
    }
    if (Input::GetKeyDown(KeyCode::UpArrow)) Move(Step::Further);
    if (Input::GetKeyDown(KeyCode::DownArrow)) Move(Step::Nearer);
    if (Input::GetKeyDown(KeyCode::LeftArrow)) Move(Step::Left);
    if (Input::GetKeyDown(KeyCode::RightArrow)) Move(Step::Right);
    if (Input::GetKeyDown(KeyCode::Space) || Input::GetKeyDown(KeyCode::Return) ||
        Input::GetKeyDown(KeyCode::KeypadEnter))
        Pick();
}

void TargetCursor::LateUpdate() {
    // The target may have been defeated or deactivated since it was chosen; clearing it before
    // Place hides the brackets in this same frame.
    if (!IsLiving(target_.get())) target_.reset();
    Place();
}

// Frames the figure: from its feet to the top of its head, as wide as its body
// and arms, in the canvas's units.
void TargetCursor::Place() {
    engine::RectTransform* brackets = brackets_.get();
    if (!brackets) return;
    engine::Camera* camera = engine::Camera::main();
    auto* canvasRect = canvas_ ? canvas_->GetComponent<engine::RectTransform>() : nullptr;
    BaseMonster* target = target_.get();
    if (!target || !camera || !canvasRect) {
        brackets->gameObject()->SetActive(false);
        return;
    }
    const MonsterSilhouette::Bounds body = MonsterSilhouette::BodyBounds();
    const MonsterSilhouette::Bounds arms = MonsterSilhouette::ArmsBounds();
    // The box that holds both body and arms, in the figure's own units.
    const glm::vec2 lo = glm::min(body.min, arms.min);
    const glm::vec2 hi = glm::max(body.max, arms.max);
    const engine::Transform* root = target->transform();
    const glm::vec3 scale = root->lossyScale();
    const glm::vec3 feet = root->position() + glm::vec3(0.0f, lo.y * scale.y, 0.0f);
    const glm::vec3 head = root->position() + glm::vec3(0.0f, hi.y * scale.y, 0.0f);
    const glm::vec3 a = camera->WorldToViewportPoint(feet);
    const glm::vec3 b = camera->WorldToViewportPoint(head);
    // A point at or behind the camera has no usable viewport position.
    if (a.z <= 0.0f || b.z <= 0.0f) {
        brackets->gameObject()->SetActive(false);
        return;
    }
    const glm::vec2 size = canvasRect->rect().size();
    // Viewport fractions become canvas units: feet at 0.3 and head at 0.7 on a canvas 1000 high
    // give 400.
    const float height = (b.y - a.y) * size.y;
    // The width follows from the height by the figure's proportions: a figure 1 wide and 2 high
    // gives 200 for a height of 400. The 0.01 floor prevents a division by zero.
    const float width = height * (hi.x - lo.x) / std::max(0.01f, hi.y - lo.y);
    const float pad = 14.0f;
    // The padding applies on both sides, so 200 by 400 becomes 228 by 428.
    brackets->setSizeDelta({width + 2 * pad, height + 2 * pad});
    brackets->setAnchoredPosition({(a.x + b.x) * 0.5f * size.x, (a.y + b.y) * 0.5f * size.y});
    brackets->gameObject()->SetActive(true);
}

}  // namespace Korvane::Cryptsum

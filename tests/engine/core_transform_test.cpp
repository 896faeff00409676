// Transforms: world and local values under parents, re-parenting, sibling
// order, directions and Euler angles.
#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "support/SceneHarness.h"

namespace {

using engine::GameObject;
using engine::Transform;

// Compares each component within an absolute 1e-4, because composing rotations and scales in
// floats leaves small rounding errors.
void ExpectNear(const glm::vec3& a, const glm::vec3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

class CoreTransformTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The scene is built empty, so every object under test is one the test made itself; the
        // root count of 0 in the last test depends on this.
        h.Load("Test", [](engine::Scene&) {});
    }
    engine::testing::SceneHarness h;
};

TEST_F(CoreTransformTest, ParentsComposePositionRotationAndScale) {
    Transform* parent = GameObject::Create("Parent")->transform();
    parent->setPosition({1, 2, 3});
    parent->setEulerAngles({0, 90, 0});
    parent->setLocalScale(glm::vec3(2.0f));
    Transform* child = GameObject::Create("Child", parent)->transform();
    // Scale applies first, then rotation, then translation: (0, 0, 1) becomes (0, 0, 2), turns to
    // (2, 0, 0), and adding (1, 2, 3) gives (3, 2, 3).
    child->setLocalPosition({0, 0, 1});
    // Turned 90 degrees about y, the parent's forward is +x; scaled by 2.
    ExpectNear(child->position(), {3, 2, 3});
    ExpectNear(child->forward(), {1, 0, 0});
    ExpectNear(child->lossyScale(), glm::vec3(2.0f));

    // The setter has to undo the parent's transform: the world offset from the parent is (0, 0,
    // 2), turning it back gives (-2, 0, 0), and dividing by the scale of 2 leaves (-1, 0, 0).
    child->setPosition({1, 2, 5});
    ExpectNear(child->localPosition(), {-1, 0, 0});
    ExpectNear(parent->InverseTransformPoint(child->position()), child->localPosition());
}

TEST_F(CoreTransformTest, SetParentKeepsWorldOrLocalValuesAsAsked) {
    Transform* parent = GameObject::Create("Parent")->transform();
    parent->setPosition({10, 0, 0});
    parent->setLocalScale(glm::vec3(2.0f));
    Transform* a = GameObject::Create("A")->transform();
    a->setPosition({4, 0, 0});
    // With true the world values win, so the local ones must absorb the parent: local x becomes (4
    // - 10) / 2 = -3 and the local scale 0.5.
    a->SetParent(parent, true);
    ExpectNear(a->position(), {4, 0, 0});
    ExpectNear(a->lossyScale(), glm::vec3(1.0f));

    Transform* b = GameObject::Create("B")->transform();
    b->setLocalPosition({1, 0, 0});
    // With false the local values win and the object jumps in the world: 10 + 2 * 1 = 12.
    b->SetParent(parent, false);
    ExpectNear(b->localPosition(), {1, 0, 0});
    ExpectNear(b->position(), {12, 0, 0});

    b->SetParent(nullptr, true);
    ExpectNear(b->position(), {12, 0, 0});
    EXPECT_EQ(b->parent(), nullptr);

    // A cycle is refused.
    parent->SetParent(a, true);
    // Both links are checked, since a half-applied change could leave the two as each other's
    // parent.
    EXPECT_EQ(parent->parent(), nullptr);
    EXPECT_EQ(a->parent(), parent);
}

// World matrices are kept between changes: every way a transform or one of
// its ancestors can move must show in its descendants' world values, however
// recently those were read.
TEST_F(CoreTransformTest, KeptWorldMatricesFollowEveryChangeAbove) {
    Transform* root = GameObject::Create("Root")->transform();
    Transform* middle = GameObject::Create("Middle", root)->transform();
    Transform* leaf = GameObject::Create("Leaf", middle)->transform();
    Transform* other = GameObject::Create("Other")->transform();
    leaf->setLocalPosition({0, 0, 1});
    // The reads between changes matter: each one makes the leaf compute and keep its world matrix,
    // so the next change above must invalidate it. Without them a stale matrix would go unnoticed.
    ExpectNear(leaf->position(), {0, 0, 1});

    root->setLocalPosition({5, 0, 0});
    ExpectNear(leaf->position(), {5, 0, 1});
    middle->setLocalScale(glm::vec3(3.0f));
    ExpectNear(leaf->position(), {5, 0, 3});
    // The leaf's offset from the root is (0, 0, 3) after middle's scale; turned 90 degrees about y
    // it is (3, 0, 0), hence x = 5 + 3.
    root->Rotate({0, 90, 0});
    ExpectNear(leaf->position(), {8, 0, 0});
    root->setEulerAngles({0, 0, 0});
    ExpectNear(leaf->position(), {5, 0, 3});

    // A new parent moves the subtree when the local values are kept.
    other->setPosition({0, 10, 0});
    middle->SetParent(other, false);
    ExpectNear(leaf->position(), {0, 10, 3});
    // Root is at (5, 0, 0) without rotation, so keeping middle's world place gives it the local
    // position (-5, 10, 0).
    middle->SetParent(root, true);
    ExpectNear(leaf->position(), {0, 10, 3});
    root->setPosition({1, 0, 0});
    ExpectNear(leaf->position(), {-4, 10, 3});  // middle kept its world place: 5 left of root

    // The leaf's own world position set directly, then its parent moved.
    leaf->setPosition({0, 0, 0});
    ExpectNear(leaf->position(), {0, 0, 0});
    // Root is neither turned nor scaled, so one unit up locally is one unit up in the world for
    // middle and everything below it.
    middle->setLocalPosition(middle->localPosition() + glm::vec3(0, 1, 0));
    ExpectNear(leaf->position(), {0, 1, 0});

    // A rect transform replacing the plain one keeps the children placed,
    // and a later move above it still reaches them.
    Transform* tip = GameObject::Create("Tip", leaf)->transform();
    const glm::vec3 before = leaf->position();
    ExpectNear(tip->position(), before);
    // The object is fetched before the swap because `middle` dangles afterwards; from there on
    // only `replaced` may be used.
    GameObject* middleObject = middle->gameObject();
    middleObject->AddComponent<engine::RectTransform>();  // the old transform is gone
    Transform* replaced = middleObject->transform();
    ASSERT_NE(dynamic_cast<engine::RectTransform*>(replaced), nullptr);
    ExpectNear(tip->position(), before);
    root->setPosition(root->position() + glm::vec3(0, 0, 4));
    ExpectNear(tip->position(), before + glm::vec3(0, 0, 4));
    replaced->setLocalPosition(replaced->localPosition() + glm::vec3(2, 0, 0));
    ExpectNear(tip->position(), before + glm::vec3(2, 0, 4));
}

TEST_F(CoreTransformTest, SiblingOrderCanBeChanged) {
    Transform* parent = GameObject::Create("Parent")->transform();
    Transform* a = GameObject::Create("a", parent)->transform();
    Transform* b = GameObject::Create("b", parent)->transform();
    Transform* c = GameObject::Create("c", parent)->transform();
    // Reads the children afresh on every call, so one lambda shows the order after each change.
    auto order = [&] {
        std::string s;
        for (size_t i = 0; i < parent->childCount(); ++i) s += parent->GetChild(i)->name();
        return s;
    };
    EXPECT_EQ(order(), "abc");
    a->SetAsLastSibling();
    EXPECT_EQ(order(), "bca");
    a->SetAsFirstSibling();
    EXPECT_EQ(order(), "abc");
    // Moving c from index 2 to 1 shifts b back by one, which is why b reports index 2 below.
    c->SetSiblingIndex(1);
    EXPECT_EQ(order(), "acb");
    EXPECT_EQ(b->GetSiblingIndex(), 2u);
    EXPECT_EQ(parent->Find("c"), c);
    // An index past the end gives null instead of failing.
    EXPECT_EQ(parent->GetChild(7), nullptr);
}

TEST_F(CoreTransformTest, LookAtAndEulerAnglesAgree) {
    Transform* t = GameObject::Create("Eye")->transform();
    t->setPosition({0, 0, 0});
    t->LookAt(glm::vec3(0, 0, -5));
    ExpectNear(t->forward(), {0, 0, -1});
    ExpectNear(t->up(), {0, 1, 0});
    t->LookAt(glm::vec3(0, 5, 0));  // straight up: still a valid rotation
    ExpectNear(t->forward(), {0, 1, 0});

    const glm::vec3 cases[] = {{0, 0, 0}, {30, 0, 0}, {0, 45, 0}, {0, 0, 60}, {10, 200, 30}};
    // The angles read back need not be the same triple that was set, as different triples can
    // describe one rotation. So the rotations are compared, and forward and up together fix a
    // rotation completely.
    for (const glm::vec3& e : cases) {
        t->setEulerAngles(e);
        Transform* copy = GameObject::Create("Copy")->transform();
        copy->setEulerAngles(t->eulerAngles());
        ExpectNear(copy->forward(), t->forward());
        ExpectNear(copy->up(), t->up());
    }
    t->setEulerAngles({0, 90, 0});
    ExpectNear(t->right(), {0, 0, -1});
}

TEST_F(CoreTransformTest, ParentInThePersistentSceneCarriesTheChildAlong) {
    GameObject* keeper = GameObject::Create("Keeper");
    engine::DontDestroyOnLoad(keeper);
    GameObject* child = GameObject::Create("Child");
    // The child starts as a root of the active scene. Taking a parent from another scene must move
    // it there and drop it from the active scene's roots.
    child->transform()->SetParent(keeper->transform());
    EXPECT_EQ(child->scene(), &h.engine().persistentScene());
    EXPECT_EQ(h.engine().activeScene().rootCount(), 0u);
}

}  // namespace

/*
 * Checks camera projection and ray casts against box and sphere colliders. The fixture loads a
 * scene holding a tilted main camera, and a helper adds boxes at given places and layers. Tests
 * either carry a point from world to screen and back along a ray, or cast known rays and compare
 * which collider answers and how far away. No frame is stepped between changing an object and
 * querying it, so queries must see current transforms, layers and active flags.
 */
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/BoxCollider.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/LayerMask.h"
#include "engine/Physics.h"
#include "engine/SphereCollider.h"
#include "support/SceneHarness.h"

namespace engine {
namespace {

class WorldPhysicsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        harness_.Load("World", [this](Scene&) {
            GameObject* cam = GameObject::Create("Main Camera");
            cam->setTag("MainCamera");
            cam->transform()->setPosition({0.0f, 1.5f, -10.0f});
            // Pitch and yaw keep the view off the world axes, so a projection that ignored the
            // camera's rotation would fail.
            cam->transform()->setEulerAngles({10.0f, 5.0f, 0.0f});
            camera_ = cam->AddComponent<Camera>();
        });
    }

    // The box keeps its default size of one unit, which the distances below rely on: centred at z
    // = 3, it is hit at 2.5. The scene owns the object.
    BoxCollider* MakeBox(const std::string& name, glm::vec3 position, int layer = 0) {
        GameObject* o = GameObject::Create(name);
        o->transform()->setPosition(position);
        o->setLayer(layer);
        return o->AddComponent<BoxCollider>();
    }

    testing::SceneHarness harness_;
    Camera* camera_ = nullptr;
};

TEST_F(WorldPhysicsTest, WorldToScreenAndBackThroughARayHitsTheObject) {
    EXPECT_EQ(Camera::main(), camera_);
    struct Case {
        glm::vec3 position;
        glm::vec3 scale;
        glm::vec3 euler;
    };
    const Case cases[] = {
        {{0.0f, 0.0f, 5.0f}, {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f}},
        {{-2.5f, 3.0f, 12.0f}, {0.4f, 2.0f, 0.4f}, {0.0f, 45.0f, 0.0f}},
        {{3.0f, -1.0f, 30.0f}, {2.0f, 0.5f, 1.0f}, {30.0f, 0.0f, 20.0f}},
    };
    for (const auto& c : cases) {
        BoxCollider* box = MakeBox("Target", c.position);
        box->transform()->setLocalScale(c.scale);
        box->transform()->setEulerAngles(c.euler);

        // The z of a screen point is its depth in front of the camera, which ScreenToWorldPoint
        // needs to find the same world point again.
        glm::vec3 screen = camera_->WorldToScreenPoint(c.position);
        glm::vec3 back = camera_->ScreenToWorldPoint(screen);
        EXPECT_NEAR(glm::distance(back, c.position), 0.0f, 1e-3f);
        EXPECT_GT(screen.z, 0.0f);

        // Depth is dropped here; the pixel alone gives a ray through the box's centre, so it hits
        // whatever the box's scale or rotation.
        Ray ray = camera_->ScreenPointToRay({screen.x, screen.y});
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(ray, hit));
        EXPECT_EQ(hit.gameObject(), box->gameObject());
        // The ray meets the surface before it reaches the centre.
        EXPECT_LT(hit.distance, glm::distance(ray.origin, c.position));
        // Destroyed at once, since no frame is stepped and the box could otherwise stand in front
        // of the next target.
        DestroyImmediate(box->gameObject());
    }
}

TEST_F(WorldPhysicsTest, ViewportCornersAndScreenPixelsAgree) {
    // Screen y grows upward: the top-right viewport corner is the top-right pixel.
    glm::vec3 far = camera_->ViewportToWorldPoint({1.0f, 1.0f, 20.0f});
    glm::vec3 screen = camera_->WorldToScreenPoint(far);
    EXPECT_NEAR(screen.x, 1080.0f, 0.05f);
    EXPECT_NEAR(screen.y, 1920.0f, 0.05f);
    EXPECT_NEAR(screen.z, 20.0f, 1e-3f);
    // Any point straight ahead projects to the middle of the viewport; 7 units is an arbitrary
    // depth.
    glm::vec3 centre = camera_->WorldToViewportPoint(camera_->transform()->position() +
                                                     camera_->transform()->forward() * 7.0f);
    EXPECT_NEAR(centre.x, 0.5f, 1e-5f);
    EXPECT_NEAR(centre.y, 0.5f, 1e-5f);
}

TEST_F(WorldPhysicsTest, RayCastsHonourMasksActiveStateAndOrder) {
    // Names layer 7 so that GetMask below can resolve it to that layer's bit.
    LayerMask::SetLayerName(7, "Monsters");
    BoxCollider* nearWall = MakeBox("Wall", {0, 0, 3}, 0);
    BoxCollider* monster = MakeBox("Monster", {0, 0, 6}, 7);
    SphereCollider* farOne = GameObject::Create("Far")->AddComponent<SphereCollider>();
    farOne->transform()->setPosition({0, 0, 9});
    farOne->gameObject()->setLayer(7);
    Ray ray({0, 0, 0}, {0, 0, 1});

    // Hits come back nearest first. The sphere's default radius is 0.5, so its distance is 9 - 0.5
    // = 8.5.
    auto all = Physics::RaycastAll(ray);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].collider, nearWall);
    EXPECT_EQ(all[1].collider, monster);
    EXPECT_EQ(all[2].collider, farOne);
    EXPECT_NEAR(all[0].distance, 2.5f, 1e-4f);
    EXPECT_NEAR(all[2].distance, 8.5f, 1e-4f);
    // The normal points back against the ray.
    EXPECT_NEAR(all[0].normal.z, -1.0f, 1e-5f);

    LayerMask monsters = LayerMask::GetMask("Monsters");
    EXPECT_EQ(monsters, LayerMask::Of(7));
    RaycastHit hit;
    // The wall is nearer but on layer 0, so the mask lets the ray through to the monster.
    ASSERT_TRUE(Physics::Raycast(ray, hit, Physics::kInfinity, monsters));
    EXPECT_EQ(hit.collider, monster);
    // The monster's near face is at 5.5, beyond the limit of 5.
    EXPECT_FALSE(Physics::Raycast(ray, hit, 5.0f, monsters));  // out of reach

    monster->gameObject()->SetActive(false);
    ASSERT_TRUE(Physics::Raycast(ray, hit, Physics::kInfinity, monsters));
    EXPECT_EQ(hit.collider, farOne);
    // Disabling the collider alone is enough, though its object stays active.
    farOne->setEnabled(false);
    EXPECT_FALSE(Physics::Raycast(ray, hit, Physics::kInfinity, monsters));

    // A defeated monster moves to layer 0 and no longer answers the mask.
    monster->gameObject()->SetActive(true);
    monster->gameObject()->setLayer(0);
    // The sphere is still disabled, so with the monster on layer 0 nothing on layer 7 can answer.
    EXPECT_FALSE(Physics::Raycast(ray, hit, Physics::kInfinity, monsters));

    // "Ignore Raycast" is left out by default; the ray from inside a box misses it.
    nearWall->gameObject()->setLayer(LayerMask::kIgnoreRaycast);
    ASSERT_TRUE(Physics::Raycast(ray, hit));
    EXPECT_EQ(hit.collider, monster);
    // This ray starts at the monster's centre; faces seen from inside do not count as hits.
    EXPECT_FALSE(
        Physics::Raycast(Ray({0, 0, 6}, {0, 0, 1}), hit, Physics::kInfinity, LayerMask::Of(0)));
}

TEST_F(WorldPhysicsTest, CollidersFollowParentScaleAndCentre) {
    GameObject* parent = GameObject::Create("Parent");
    parent->transform()->setPosition({10, 0, 0});
    parent->transform()->setLocalScale({2, 2, 2});
    GameObject* child = GameObject::Create("Child", parent->transform());
    auto* box = child->AddComponent<BoxCollider>();
    box->setCenter({0, 1, 0});  // world y = 2 after the parent's scale
    box->setSize({1, 1, 1});    // world 2 x 2 x 2
    RaycastHit hit;
    // The box is centred at (10, 2, 0) with half extents of 1, so it spans y from 1 to 3. A ray at
    // 2.9 enters the face at z = -1, 4 units from its start; those at 3.1 and 0.9 pass by.
    EXPECT_TRUE(Physics::Raycast(Ray({10, 2.9f, -5}, {0, 0, 1}), hit));
    EXPECT_NEAR(hit.distance, 4.0f, 1e-4f);
    EXPECT_FALSE(Physics::Raycast(Ray({10, 3.1f, -5}, {0, 0, 1}), hit));
    EXPECT_FALSE(Physics::Raycast(Ray({10, 0.9f, -5}, {0, 0, 1}), hit));
}

}  // namespace
}  // namespace engine

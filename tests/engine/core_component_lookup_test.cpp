// Component look-ups keep their answers between frames: they must follow every
// component added, destroyed or replaced, and a transform's interface kind is
// told without a cast.
#include <gtest/gtest.h>

#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "support/SceneHarness.h"

namespace {

using engine::GameObject;

class CoreComponentLookupTest : public ::testing::Test {
  protected:
    void SetUp() override {
        h.Load("Test", [this](engine::Scene&) {
            parent = engine::RectTransform::CreateObject("Parent");
            child = engine::RectTransform::CreateObject("Child", parent->transform());
            plain = GameObject::Create("Plain");
        });
    }
    engine::testing::SceneHarness h{0.1};
    GameObject* parent = nullptr;
    GameObject* child = nullptr;
    GameObject* plain = nullptr;
};

TEST_F(CoreComponentLookupTest, AnswersFollowComponentsAddedAndDestroyed) {
    // Asked first while absent: the kept "none" must give way to the new one.
    EXPECT_EQ(child->GetComponent<engine::Image>(), nullptr);
    EXPECT_EQ(child->GetComponentInParent<engine::Canvas>(), nullptr);
    EXPECT_EQ(child->GetComponent<engine::Graphic>(), nullptr);
    auto* image = child->AddComponent<engine::Image>();
    auto* canvas = parent->AddComponent<engine::Canvas>();
    EXPECT_EQ(child->GetComponent<engine::Image>(), image);
    EXPECT_EQ(child->GetComponent<engine::Graphic>(), image);  // by base class too
    EXPECT_EQ(child->GetComponentInParent<engine::Canvas>(), canvas);

    engine::DestroyImmediate(image);
    EXPECT_EQ(child->GetComponent<engine::Image>(), nullptr);
    EXPECT_EQ(child->GetComponent<engine::Graphic>(), nullptr);

    engine::Destroy(canvas);  // at the end of the frame
    EXPECT_EQ(child->GetComponentInParent<engine::Canvas>(), canvas);
    h.StepFrames(1);
    EXPECT_EQ(child->GetComponentInParent<engine::Canvas>(), nullptr);
}

TEST_F(CoreComponentLookupTest, CanvasGroupsAddedLaterFadeTheirDescendants) {
    auto* image = child->AddComponent<engine::Image>();
    EXPECT_FLOAT_EQ(image->effectiveColor().a, 1.0f);
    auto* group = parent->AddComponent<engine::CanvasGroup>();
    group->setAlpha(0.5f);
    EXPECT_FLOAT_EQ(image->effectiveColor().a, 0.5f);
    engine::DestroyImmediate(group);
    EXPECT_FLOAT_EQ(image->effectiveColor().a, 1.0f);
}

TEST_F(CoreComponentLookupTest, TransformsTellTheirInterfaceKind) {
    EXPECT_EQ(engine::AsRectTransform(plain->transform()), nullptr);
    EXPECT_EQ(engine::AsRectTransform(child->transform()),
              dynamic_cast<engine::RectTransform*>(child->transform()));
    EXPECT_NE(engine::AsRectTransform(child->transform()), nullptr);
    // A plain object given a RectTransform replaces its transform: the kept
    // answers must see the new one.
    EXPECT_EQ(plain->GetComponent<engine::RectTransform>(), nullptr);
    auto* rect = plain->AddComponent<engine::RectTransform>();
    EXPECT_EQ(plain->GetComponent<engine::RectTransform>(), rect);
    EXPECT_EQ(plain->GetComponent<engine::Transform>(), rect);
    EXPECT_EQ(engine::AsRectTransform(plain->transform()), rect);
}

}  // namespace

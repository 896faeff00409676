/*
 * These tests run small UI components in a headless scene and check what they leave behind:
 * anchors, colliders, opened addresses and label text. The anchor tests call the static fitting
 * function directly with plain numbers, then once through a component that wakes in a scene. The
 * collider tests share a fixture that builds one element per scene load and steps frames, since
 * the collider appears during stepping and not at build time. The link test swaps in a recording
 * browser and has to remove it again before it ends.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/BoxCollider2D.h"
#include "engine/CircleCollider2D.h"
#include "engine/GameObject.h"
#include "engine/RecordingDeviceServices.h"
#include "services/presentation/Collider.h"
#include "services/presentation/Hyperlink.h"
#include "services/presentation/SafeAreaScaler.h"
#include "services/presentation/Version.h"
#include "support/LogCapture.h"
#include "support/SceneHarness.h"
#include "support/UiHarness.h"

using engine::testing::UiHarness;
using Korvane::Selvo::Collider;
using Mode = SafeAreaScaler::AnchorMode;
using Anchors = SafeAreaScaler::Anchors;

namespace {

// A round size keeps the fractions easy to check: an inset of 50 across and 100 up is 0.05 on both
// axes.
constexpr glm::vec2 kScreen{1000.0f, 2000.0f};

// Compares float by float with a small tolerance, because the wanted anchors are decimal fractions
// such as 0.95 that a division may miss by the last bit. `what` names the failing case, since the
// callers loop over tables.
void ExpectAnchors(const Anchors& got, const Anchors& want, const std::string& what) {
    EXPECT_FLOAT_EQ(got.min.x, want.min.x) << what;
    EXPECT_FLOAT_EQ(got.min.y, want.min.y) << what;
    EXPECT_FLOAT_EQ(got.max.x, want.max.x) << what;
    EXPECT_FLOAT_EQ(got.max.y, want.max.y) << what;
}

TEST(SafeAreaScalerTest, EachModeFitsTheAnchorsToTheSafeArea) {
    // A header anchored to the top tenth, so that Header's kept y anchors show.
    const Anchors header{{0.0f, 0.9f}, {1.0f, 1.0f}};
    struct Case {
        const char* what;
        Mode mode;
        engine::Rect area;
        Anchors want;
    };
    // For the inset area, Stretch puts the upper corner at origin plus size, (50 + 900) / 1000 =
    // 0.95, while Centered uses the size alone, 900 / 1000 = 0.9. Header takes its x anchors as
    // Centered does and keeps the y anchors passed in, 0.9 and 1.0.
    const std::vector<Case> cases = {
        {"stretch, whole screen", Mode::Stretch, {0, 0, 1000, 2000}, {{0, 0}, {1, 1}}},
        {"stretch, notch on top", Mode::Stretch, {0, 0, 1000, 1900}, {{0, 0}, {1, 0.95f}}},
        {"stretch, inset", Mode::Stretch, {50, 100, 900, 1800}, {{0.05f, 0.05f}, {0.95f, 0.95f}}},
        {"centered, inset", Mode::Centered, {50, 100, 900, 1800}, {{0.05f, 0.05f}, {0.9f, 0.9f}}},
        {"header, inset", Mode::Header, {50, 100, 900, 1800}, {{0.05f, 0.9f}, {0.9f, 1.0f}}},
    };
    for (const Case& c : cases)
        ExpectAnchors(SafeAreaScaler::Fit(c.mode, c.area, kScreen, header), c.want, c.what);
}

TEST(SafeAreaScalerTest, CenteredEqualsStretchOnlyWhenTheSafeAreaStartsAtTheOrigin) {
    const std::vector<engine::Rect> areas = {
        {0, 0, 1000, 2000}, {0, 0, 1000, 1900},  {0, 0, 800, 1500},
        {40, 0, 920, 2000}, {0, 60, 1000, 1880}, {40, 60, 920, 1880},
    };
    for (const engine::Rect& area : areas) {
        const Anchors stretch = SafeAreaScaler::Fit(Mode::Stretch, area, kScreen, {});
        const Anchors centered = SafeAreaScaler::Fit(Mode::Centered, area, kScreen, {});
        // Exact comparison works here because adding a zero origin changes nothing, so both modes
        // divide the same numbers.
        EXPECT_EQ(stretch == centered, area.x == 0.0f && area.y == 0.0f)
            << "safe area at (" << area.x << ", " << area.y << ")";
    }
}

TEST(SafeAreaScalerTest, FitsWhenItWakesTheWholeWindowUnlessGivenAnArea) {
    engine::testing::SceneHarness harness{1.0 / 60.0, kScreen};
    engine::RectTransform* whole = nullptr;
    engine::RectTransform* inset = nullptr;
    // Both elements are built inside the scene load so that the scalers wake only after their
    // fields are set. Setting the mode or area after waking would be too late for a fit done on
    // waking.
    harness.Load("Menu", [&](engine::Scene&) {
        engine::Canvas* canvas = UiHarness::MakeCanvas();
        whole = UiHarness::MakeElement(canvas->transform(), "Panel", {0, 0}, {0, 0});
        // Anchors that differ from the expected full window, so the check fails if the scaler
        // never ran.
        whole->setAnchors({0.2f, 0.2f}, {0.8f, 0.8f});
        whole->gameObject()->AddComponent<SafeAreaScaler>();
        inset = UiHarness::MakeElement(canvas->transform(), "Header", {0, 0}, {0, 0});
        inset->setAnchors({0.0f, 0.9f}, {1.0f, 1.0f});
        auto* scaler = inset->gameObject()->AddComponent<SafeAreaScaler>();
        scaler->anchorMode = Mode::Header;
        // With an explicit area the scaler uses it in place of the window, giving the same result
        // as the inset Header case of the table above.
        scaler->safeArea = engine::Rect{50, 100, 900, 1800};
    });
    ExpectAnchors({whole->anchorMin(), whole->anchorMax()}, {{0, 0}, {1, 1}}, "desktop");
    ExpectAnchors({inset->anchorMin(), inset->anchorMax()}, {{0.05f, 0.9f}, {0.9f, 1.0f}},
                  "given area");
}

// An element with the collider fitter, as a scene builds it.
class ColliderTest : public ::testing::Test {
  protected:
    // Loads a fresh scene and returns its fitter. `element` is assigned before `setup` runs, so a
    // setup may change the element too, for instance its pivot or its existing colliders. Each
    // call replaces `element`, and pointers from an earlier call must not be used afterwards.
    Collider* Build(glm::vec2 size, const std::function<void(Collider&)>& setup = {}) {
        Collider* fitter = nullptr;
        harness.Load("Menu", [&](engine::Scene&) {
            engine::Canvas* canvas = UiHarness::MakeCanvas();
            element = UiHarness::MakeElement(canvas->transform(), "Target", {0, 0}, size);
            fitter = element->gameObject()->AddComponent<Collider>();
            if (setup) setup(*fitter);
        });
        return fitter;
    }
    // Looked up on each call and null while there is no box. Keeping the pointer across frames
    // would be wrong, because auto sizing can replace the collider.
    engine::BoxCollider2D* box() const { return element->GetComponent<engine::BoxCollider2D>(); }

    engine::testing::SceneHarness harness;
    engine::RectTransform* element = nullptr;
};

TEST_F(ColliderTest, AZeroSizedRectangleIsMeasuredAgainEachFrameUntilItHasASize) {
    Collider* fitter = Build({0.0f, 0.0f});
    harness.StepFrames(10);
    EXPECT_EQ(box(), nullptr);
    EXPECT_EQ(fitter->width, 0.0f);

    element->setSizeDelta({200.0f, 0.0f});  // half a size is still no size
    harness.StepFrames(5);
    EXPECT_EQ(box(), nullptr);
    // The width is recorded although no collider was made, so a stored width alone does not mean
    // that the fitter has finished.
    EXPECT_EQ(fitter->width, 200.0f);

    element->setSizeDelta({200.0f, 100.0f});
    ASSERT_TRUE(harness.StepUntil([&] { return box() != nullptr; }, 3));
    EXPECT_EQ(box()->size(), glm::vec2(200.0f, 100.0f));
    EXPECT_EQ(fitter->height, 100.0f);
}

TEST_F(ColliderTest, TheShapeFollowsTypePivotAndScaler) {
    struct Case {
        std::string type;
        glm::vec2 pivot;
        float scaler;
        bool trigger;
        glm::vec2 boxSize;  // zero when no box
        glm::vec2 boxOffset;
        float radius;  // zero when no circle
    };
    // The offset moves the shape from the pivot to the rectangle's centre: pivot (0, 1) on 200 by
    // 100 gives (0.5 * 200, -0.5 * 100) = (100, -50). With scaler 0.5 and pivot (0, 0) the scaler
    // counts twice in the offset, 200 * 0.5 * 0.5 * 0.5 = 25, but once in the size. The circle's
    // radius is half of 100, the shorter side here, times the scaler. An unknown type such as
    // "Polygon" makes no collider.
    const std::vector<Case> cases = {
        {"Box", {0.5f, 0.5f}, 1.0f, false, {200, 100}, {0, 0}, 0},
        {"Box", {0.0f, 1.0f}, 1.0f, true, {200, 100}, {100, -50}, 0},
        {"Box", {0.0f, 0.0f}, 0.5f, false, {100, 50}, {25, 12.5f}, 0},
        {"Circle", {0.5f, 0.5f}, 1.0f, true, {0, 0}, {0, 0}, 50},
        {"Circle", {0.5f, 0.5f}, 2.0f, false, {0, 0}, {0, 0}, 100},
        {"Polygon", {0.5f, 0.5f}, 1.0f, false, {0, 0}, {0, 0}, 0},
    };
    // Every case loads its own scene, so no collider from the case before can satisfy the checks.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type + " scaler " + std::to_string(c.scaler));
        Build({200.0f, 100.0f}, [&](Collider& fitter) {
            fitter.type = c.type;
            fitter.scaler = c.scaler;
            fitter.isTrigger = c.trigger;
            element->setPivot(c.pivot);
        });
        harness.StepFrames(3);
        auto* circle = element->GetComponent<engine::CircleCollider2D>();
        if (c.boxSize.x > 0.0f) {
            ASSERT_NE(box(), nullptr);
            EXPECT_EQ(box()->size(), c.boxSize);
            EXPECT_EQ(box()->offset(), c.boxOffset);
            EXPECT_EQ(box()->isTrigger(), c.trigger);
        } else {
            EXPECT_EQ(box(), nullptr);
        }
        if (c.radius > 0.0f) {
            ASSERT_NE(circle, nullptr);
            EXPECT_FLOAT_EQ(circle->radius(), c.radius);
            EXPECT_EQ(circle->isTrigger(), c.trigger);
        } else {
            EXPECT_EQ(circle, nullptr);
        }
    }
}

TEST_F(ColliderTest, WaitsWhileDelayedAndKeepsAColliderAlreadyThere) {
    Collider* fitter = Build({200.0f, 100.0f}, [&](Collider& f) {
        // The delay is set before the fitter wakes, and the 10 by 10 box stands for a collider
        // placed by hand.
        f.delayLoad = true;
        element->gameObject()->AddComponent<engine::BoxCollider2D>()->setSize({10.0f, 10.0f});
    });
    harness.StepFrames(10);
    fitter->delayLoad = false;
    harness.StepFrames(3);
    // Counting the boxes shows that no second one was added; looking at the size of the first
    // alone would miss it.
    EXPECT_EQ(element->GetComponents<engine::BoxCollider2D>().size(), 1u);
    EXPECT_EQ(box()->size(), glm::vec2(10.0f, 10.0f));
}

TEST_F(ColliderTest, WithAutoSizeAShrunkRectangleGetsItsColliderMadeAnew) {
    Build({200.0f, 100.0f}, [](Collider& f) { f.autoSize = true; });
    harness.StepFrames(3);
    ASSERT_NE(box(), nullptr);

    element->setSizeDelta({200.1f, 100.0f});  // growing, or shrinking by 0.2 or less, keeps it
    harness.StepFrames(3);
    // A shrink of 0.15 from the last width, within the tolerance, so the box keeps its original
    // 200.
    element->setSizeDelta({199.95f, 100.0f});
    harness.StepFrames(3);
    EXPECT_EQ(box()->size(), glm::vec2(200.0f, 100.0f));

    // Shrinking by about 80 passes the tolerance. The count of one then shows that the old box
    // went away when the new one was made.
    element->setSizeDelta({120.0f, 100.0f});
    harness.StepFrames(3);
    ASSERT_EQ(element->GetComponents<engine::BoxCollider2D>().size(), 1u);
    EXPECT_EQ(box()->size(), glm::vec2(120.0f, 100.0f));
}

// Rich text with a web link on its left half and a file link on its right half,
// where the renderer would have laid them out.
TEST(HyperlinkTest, ATapOnALinkOpensItsWebAddressAndRefusesAnythingElse) {
    engine::testing::SceneHarness harness;
    UiHarness ui{harness};
    auto browser = std::make_shared<engine::RecordingBrowser>();
    engine::Browser::SetCurrent(browser);
    engine::Text* text = nullptr;
    harness.Load("Credits", [&](engine::Scene&) {
        engine::Canvas* canvas = UiHarness::MakeCanvas();
        engine::GameObject* object =
            engine::RectTransform::CreateObject("Credits", canvas->transform());
        static_cast<engine::RectTransform*>(object->transform())->setSizeDelta({600.0f, 100.0f});
        text = object->AddComponent<engine::Text>();
        text->setText(
            R"(<link="https://example.org/rules">Rules</link> <link="file:///etc/passwd">More</link>)");
        // Regions are measured from the centre of the 600 wide text: the first covers x from -300
        // to -20, the second from 20 to 300, which leaves a gap of 40 between them.
        text->setLinkRegions(
            {{engine::Rect{-300, -50, 280, 100}}, {engine::Rect{20, -50, 280, 100}}});
        object->AddComponent<Korvane::Selvo::Hyperlink>();
    });
    harness.StepFrames(1);

    // The point is a fraction of the rectangle: 0.25 * 600 - 300 = -150, inside the first link.
    ui.Tap(UiHarness::ScreenPoint(*text, {0.25f, 0.5f}));
    EXPECT_EQ(browser->opened, std::vector<std::string>{"https://example.org/rules"});

    // Capturing starts after the accepted tap, so only the two taps below can add lines.
    engine::testing::LogCapture log;
    ui.Tap(UiHarness::ScreenPoint(*text, {0.75f, 0.5f}));
    // 0.495 * 600 - 300 = -3, in the gap, so this tap neither opens an address nor logs a second
    // refusal.
    ui.Tap(UiHarness::ScreenPoint(*text, {0.495f, 0.5f}));  // between the links
    EXPECT_EQ(browser->opened.size(), 1u);
    EXPECT_EQ(log.Count("file:///etc/passwd"), 1u) << log.Text();
    // The current browser is shared state that outlives this test's scene, so it is cleared for
    // the tests that follow.
    engine::Browser::SetCurrent(nullptr);
}

TEST(VersionTest, TheLabelReadsVAndTheApplicationsVersion) {
    engine::testing::SceneHarness harness;
    // The version is set before the scene is built, so the label has it whenever the component
    // reads it.
    engine::Application::SetInfo("2.7.1", "desktop", "test");
    engine::Text* label = nullptr;
    harness.Load("Menu", [&](engine::Scene&) {
        engine::Canvas* canvas = UiHarness::MakeCanvas();
        label = engine::RectTransform::CreateObject("Version", canvas->transform())
                    ->AddComponent<engine::Text>();
        label->gameObject()->AddComponent<Korvane::Selvo::Version>();
    });
    harness.StepFrames(1);
    EXPECT_EQ(label->text(), "v2.7.1");
}

}  // namespace

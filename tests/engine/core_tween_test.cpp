// Tweens and sequences: values over time, eases, loops, time scale, sequences'
// timelines and callbacks, control calls, and tweens whose target dies.
#include <cmath>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/Tweens.h"
#include "support/SceneHarness.h"

namespace {

using engine::Ease;
using engine::GameObject;
using engine::LoopType;
using engine::Tween;
using engine::Tweens;
using ::testing::ElementsAre;

class CoreTweenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        h.Load("Test", [](engine::Scene&) {});
    }
    // The getter and setter work on the fixture's own x, so all tweens made here drive the same
    // variable. A test that needs two independent values adds a local y.
    Tween FloatTo(float end, float duration) {
        return Tweens::To<float>([this] { return x; }, [this](float v) { x = v; }, end, duration);
    }
    // Each frame lasts 0.1 s, so StepFrames(n) moves a tween on by n tenths of a second; the
    // expected values below are worked out from that.
    engine::testing::SceneHarness h{0.1};
    float x = 0.0f;
    std::vector<std::string> calls;
};

TEST(CoreEaseTest, EveryCurveRunsFromZeroToOne) {
    // Walks the enum by number, so it relies on the values being contiguous from 0 with
    // InOutBounce last. An ease added after it would not be covered.
    for (int e = 0; e <= static_cast<int>(Ease::InOutBounce); ++e) {
        const Ease ease = static_cast<Ease>(e);
        EXPECT_NEAR(engine::EaseValue(ease, 0.0f), 0.0f, 1e-5f) << e;
        EXPECT_NEAR(engine::EaseValue(ease, 1.0f), 1.0f, 1e-5f) << e;
    }
    // Midway values tell the curves apart, which the end points cannot: InQuad gives 0.5 * 0.5 =
    // 0.25 and OutQuad 1 - 0.25 = 0.75. InBack dips below zero, so an eased value may leave the
    // range 0 to 1.
    struct Case {
        Ease ease;
        float t, expected;
    } cases[] = {{Ease::Linear, 0.25f, 0.25f},     {Ease::InQuad, 0.5f, 0.25f},
                 {Ease::OutQuad, 0.5f, 0.75f},     {Ease::InOutCubic, 0.25f, 0.0625f},
                 {Ease::InSine, 0.5f, 0.29289f},   {Ease::OutBounce, 0.5f, 0.765625f},
                 {Ease::InBack, 0.5f, -0.0876975f}};
    for (const Case& c : cases) EXPECT_NEAR(engine::EaseValue(c.ease, c.t), c.expected, 1e-4f);
}

TEST_F(CoreTweenTest, ValueTweenStartsAtTheNextFrameAndEndsOnTheEndValue) {
    x = 2.0f;
    FloatTo(4.0f, 0.4f)
        .SetEase(Ease::Linear)
        .OnStart([this] { calls.push_back("start"); })
        .OnComplete([this] { calls.push_back("complete"); })
        .OnKill([this] { calls.push_back("kill"); });
    x = 3.0f;  // the start value is read when the tween starts
    // Running from 3 to 4 in 0.4 s adds 0.25 a frame. Had the start been read at creation, x would
    // be 2.5 here.
    h.StepFrames(1);
    EXPECT_NEAR(x, 3.25f, 1e-4f);
    h.StepFrames(2);
    EXPECT_NEAR(x, 3.75f, 1e-4f);
    // The fourth frame reaches 0.4 s and the fifth goes past it; x must stop exactly on the end
    // value, and finishing also fires the kill callback, after the complete one.
    h.StepFrames(2);
    EXPECT_FLOAT_EQ(x, 4.0f);
    EXPECT_THAT(calls, ElementsAre("start", "complete", "kill"));
    EXPECT_EQ(Tweens::TotalActive(), 0);
}

TEST_F(CoreTweenTest, LoopsRestartYoyoAndIncrement) {
    // Two cycles of 0.2 s end at 0.4 s. Yoyo plays its second cycle backwards and so finishes at
    // 0, while Incremental starts the second where the first ended and finishes at 2.
    struct Case {
        LoopType type;
        std::vector<float> expected;  // after each 0.1 s step, cycle of 0.2 s
    } cases[] = {
        {LoopType::Restart, {0.5f, 0.0f, 0.5f, 1.0f, 1.0f}},
        {LoopType::Yoyo, {0.5f, 1.0f, 0.5f, 0.0f, 0.0f}},
        {LoopType::Incremental, {0.5f, 1.0f, 1.5f, 2.0f, 2.0f}},
    };
    for (const Case& c : cases) {
        x = 0.0f;
        Tween t = FloatTo(1.0f, 0.2f).SetEase(Ease::Linear).SetLoops(2, c.type);
        std::vector<float> seen;
        // The fifth step lies beyond the end, showing that the last value stays put once the tween
        // is over.
        for (int i = 0; i < 5; ++i) {
            h.StepFrames(1);
            seen.push_back(x);
        }
        // Restart passes the cycle boundary at exactly 0.2 s: the new cycle begins.
        for (size_t i = 0; i < seen.size(); ++i)
            EXPECT_NEAR(seen[i], c.expected[i], 1e-4f) << static_cast<int>(c.type) << " " << i;
        EXPECT_FALSE(t.IsActive());
    }
}

TEST_F(CoreTweenTest, EndlessYoyoKeepsSwingingUntilKilled) {
    int cycles = 0;
    Tween t =
        FloatTo(1.0f, 0.2f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo).OnStepComplete([&] {
            ++cycles;
        });
    // About 50 cycles of 0.2 s fit in; the check below asks for 49, leaving room for rounding at
    // the last boundary.
    h.StepSeconds(10.05);
    EXPECT_TRUE(t.IsActive());
    EXPECT_GE(cycles, 49);
    EXPECT_GE(x, 0.0f);
    EXPECT_LE(x, 1.0f);
    // An endless tween has no total length and reports -1 instead.
    EXPECT_FLOAT_EQ(t.Duration(), -1.0f);
    t.Kill();
    EXPECT_FALSE(t.IsActive());
    t.Kill();  // stale handles are harmless
}

TEST_F(CoreTweenTest, TimeScaleZeroFreezesScaledTweensButNotUnscaledOnes) {
    float y = 0.0f;
    FloatTo(1.0f, 0.5f).SetEase(Ease::Linear);
    Tweens::To<float>([&] { return y; }, [&](float v) { y = v; }, 1.0f, 0.5f)
        .SetEase(Ease::Linear)
        .SetUpdate(true);
    // The scale is global engine state and affects every tween that has not opted out through
    // SetUpdate(true).
    engine::Time::setTimeScale(0.0f);
    h.StepFrames(3);
    EXPECT_FLOAT_EQ(x, 0.0f);
    EXPECT_NEAR(y, 0.6f, 1e-4f);
    engine::Time::setTimeScale(1.0f);
    // One frame of 0.1 s out of 0.5 s gives 0.2: the frozen time is not caught up.
    h.StepFrames(1);
    EXPECT_NEAR(x, 0.2f, 1e-4f);
}

TEST_F(CoreTweenTest, SequenceLaysOutAppendJoinIntervalsAndCallbacks) {
    float y = 0.0f;
    auto s = Tweens::CreateSequence();
    // Timeline after the prepended 0.1 s has shifted everything: first callback at 0.1, x rising
    // 0.1 to 0.3, y 0.1 to 0.5, pause until 0.6, second callback at 0.6, x falling 0.6 to 0.8. The
    // pause follows the longer joined tween, not the x tween it was joined to.
    s.AppendCallback([&] { calls.push_back("begin " + std::to_string(x)); })
        .Append(FloatTo(1.0f, 0.2f).SetEase(Ease::Linear))
        .Join(Tweens::To<float>([&] { return y; }, [&](float v) { y = v; }, 2.0f, 0.4f)
                  .SetEase(Ease::Linear))
        .AppendInterval(0.1f)
        .AppendCallback([&] { calls.push_back("after interval"); })
        .Append(FloatTo(0.0f, 0.2f).SetEase(Ease::Linear))
        .PrependInterval(0.1f)
        .OnComplete([&] { calls.push_back("complete"); });
    EXPECT_NEAR(s.Duration(), 0.8f, 1e-5f);
    h.StepFrames(1);  // 0.1: still in the prepended interval
    EXPECT_FLOAT_EQ(x, 0.0f);
    h.StepFrames(2);  // 0.3
    EXPECT_NEAR(x, 1.0f, 1e-4f);
    EXPECT_NEAR(y, 1.0f, 1e-4f);
    h.StepFrames(3);  // 0.6: the second x tween began at 0.6
    EXPECT_NEAR(y, 2.0f, 1e-4f);
    EXPECT_NEAR(x, 1.0f, 1e-4f);
    h.StepFrames(1);
    EXPECT_NEAR(x, 0.5f, 1e-4f);
    h.StepFrames(2);
    EXPECT_NEAR(x, 0.0f, 1e-4f);
    // The text records x at the moment of the call, proving that the first callback ran before the
    // x tween had moved it.
    EXPECT_THAT(calls, ElementsAre("begin 0.000000", "after interval", "complete"));
    EXPECT_FALSE(s.IsActive());
}

TEST_F(CoreTweenTest, RestartingSequenceRewindsItsTweensEachPass) {
    // A countdown-like pass played 3 times: scale up, then a callback.
    int passes = 0;
    std::vector<float> atCallback;
    auto s = Tweens::CreateSequence();
    s.Append(FloatTo(1.0f, 0.2f).SetEase(Ease::Linear))
        .AppendCallback([&] {
            ++passes;
            // Sampled inside the callback, x must be the finished 1.0 on every pass; a rewind done
            // too early would show up here as a smaller value.
            atCallback.push_back(x);
        })
        .SetLoops(3, LoopType::Restart);
    h.StepFrames(1);
    EXPECT_NEAR(x, 0.5f, 1e-4f);
    h.StepFrames(2);  // 0.3: second pass, rewound to 0 then halfway
    EXPECT_NEAR(x, 0.5f, 1e-4f);
    h.StepFrames(10);
    EXPECT_EQ(passes, 3);
    EXPECT_THAT(atCallback, ElementsAre(1.0f, 1.0f, 1.0f));
    EXPECT_FLOAT_EQ(x, 1.0f);
}

TEST_F(CoreTweenTest, RelativeMovesInAnEndlessSequenceComeBackToTheirStart) {
    // Raise by 2, hold, lower by 2, forever: each pass starts from the same place.
    x = 1.0f;
    auto s = Tweens::CreateSequence();
    // Relative end values are offsets from where each tween starts: 1 + 2 = 3, then 3 - 2 = 1. A
    // pass lasts 0.5 s, or five frames.
    s.Append(FloatTo(2.0f, 0.2f).SetEase(Ease::Linear).SetRelative())
        .AppendInterval(0.1f)
        .Append(FloatTo(-2.0f, 0.2f).SetEase(Ease::Linear).SetRelative())
        .SetLoops(-1, LoopType::Restart);
    std::vector<float> seen;
    // Twelve frames cover two full passes and two steps of a third, enough to expose any drift
    // from one pass to the next.
    for (int i = 0; i < 12; ++i) {
        h.StepFrames(1);
        seen.push_back(x);
    }
    const float expected[] = {2, 3, 3, 2, 1, 2, 3, 3, 2, 1, 2, 3};
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_NEAR(seen[i], expected[i], 1e-4f) << i;
    EXPECT_TRUE(s.IsActive());
}

TEST_F(CoreTweenTest, ControlsKillCompletePauseGotoAndManualSteps) {
    Tween a =
        FloatTo(10.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] { calls.push_back("complete"); });
    // Completing works before any frame has run: x jumps to the end value, the callback fires and
    // the tween is gone.
    a.Complete();
    EXPECT_FLOAT_EQ(x, 10.0f);
    EXPECT_FALSE(a.IsActive());

    Tween b = FloatTo(0.0f, 1.0f).SetEase(Ease::Linear).OnKill([&] { calls.push_back("kill"); });
    // Killing without completing leaves x where it was, yet still fires the kill callback.
    b.Kill(false);
    EXPECT_FLOAT_EQ(x, 10.0f);
    EXPECT_THAT(calls, ElementsAre("complete", "kill"));

    x = 0.0f;
    Tween c = FloatTo(1.0f, 1.0f).SetEase(Ease::Linear).SetUpdate(engine::UpdateType::Manual);
    h.StepFrames(5);
    EXPECT_FLOAT_EQ(x, 0.0f);  // manual: the engine leaves it alone
    c.Step(0.25f);
    EXPECT_NEAR(x, 0.25f, 1e-5f);
    // Goto takes an absolute position on the timeline, so the 0.25 s already stepped is not added.
    c.Goto(0.75f);
    EXPECT_NEAR(x, 0.75f, 1e-5f);
    c.Restart();
    EXPECT_NEAR(x, 0.0f, 1e-5f);

    x = 0.0f;
    // The manual tween c was not killed, but frames do not advance it, so d alone moves x from
    // here.
    Tween d = FloatTo(1.0f, 1.0f).SetEase(Ease::Linear);
    h.StepFrames(2);
    d.Pause();
    h.StepFrames(3);
    EXPECT_NEAR(x, 0.2f, 1e-4f);
    d.Play();
    // Play resumes from 0.2; the three paused frames are not made up.
    h.StepFrames(1);
    EXPECT_NEAR(x, 0.3f, 1e-4f);
}

TEST_F(CoreTweenTest, ShakeMovesAroundAndEndsWhereItStarted) {
    engine::Transform* t = GameObject::Create("Camera")->transform();
    t->setLocalPosition({1, 2, 3});
    Tweens::ShakePosition(t, 0.5f, 0.3f);
    // At 0.2 s of 0.5 s the shake is under way: the offset must be non-zero but no longer than the
    // strength of 0.3.
    h.StepFrames(2);
    const glm::vec3 mid = t->localPosition();
    EXPECT_GT(glm::length(mid - glm::vec3(1, 2, 3)), 0.0f);
    EXPECT_LE(glm::length(mid - glm::vec3(1, 2, 3)), 0.3f + 1e-5f);
    h.StepFrames(4);
    EXPECT_NEAR(glm::length(t->localPosition() - glm::vec3(1, 2, 3)), 0.0f, 1e-5f);
}

TEST_F(CoreTweenTest, TweensDieWithTheirTargetWithoutCallbacks) {
    GameObject* go = GameObject::Create("Mover");
    engine::Transform* t = go->transform();
    Tween move = Tweens::MoveX(t, 5.0f, 1.0f)
                     .SetLoops(-1, LoopType::Yoyo)
                     .OnComplete([&] { calls.push_back("complete"); })
                     .OnKill([&] { calls.push_back("kill"); });
    auto s = Tweens::CreateSequence();
    s.Append(Tweens::Scale(t, 2.0f, 1.0f)).OnKill([&] { calls.push_back("sequence kill"); });
    // A link only ties the tween's life to the object, whereas SetTarget also makes it findable by
    // Kill(go). The move and scale tweens belong to the transform, so that call does not count
    // them either.
    Tween linked = FloatTo(1.0f, 5.0f).SetLink(go);
    Tween tagged = FloatTo(1.0f, 5.0f).SetTarget(go);
    h.StepFrames(2);
    EXPECT_GT(t->position().x, 0.0f);

    EXPECT_EQ(Tweens::Kill(go), 1);  // by target: only `tagged`
    EXPECT_FALSE(tagged.IsActive());

    engine::Destroy(go);
    h.StepFrames(2);
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(s.IsActive());
    EXPECT_FALSE(linked.IsActive());
    move.Complete();  // no setter call into the freed transform
    // Dying with the target is silent: neither the move's callbacks nor the sequence's kill
    // callback may run.
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(Tweens::TotalActive(), 0);
}

TEST_F(CoreTweenTest, CallbacksMayKillAndCreateTweens) {
    // Declared before it is assigned because the callback captures it by reference; the callback
    // runs only in a later frame, when the handle is set.
    Tween first;
    first = FloatTo(1.0f, 0.2f).OnUpdate([&] {
        // The tween ends itself from within its own update, so the callback runs once and creates
        // just one second tween.
        first.Kill();
        FloatTo(5.0f, 0.1f).SetEase(Ease::Linear).OnComplete([&] { calls.push_back("second"); });
    });
    h.StepFrames(3);
    EXPECT_FALSE(first.IsActive());
    EXPECT_THAT(calls, ElementsAre("second"));
    EXPECT_FLOAT_EQ(x, 5.0f);
}

}  // namespace

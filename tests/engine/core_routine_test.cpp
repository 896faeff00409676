// Routines: each kind of wait against scaled and real time, nesting, stopping,
// and owners that are deactivated or destroyed while a routine waits.
#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/Behaviour.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "engine/RoutineScheduler.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "support/SceneHarness.h"

namespace {

using engine::GameObject;
using engine::Routine;
using engine::Time;
using ::testing::ElementsAre;

std::vector<std::string> journal;

class Runner : public engine::Behaviour {
  public:
    bool flag = false;

    Routine Frames(int n) {
        for (int i = 0; i < n; ++i) {
            co_await engine::NextFrame();
            journal.push_back("frame " + std::to_string(Time::frameCount()));
        }
    }
    Routine Scaled(float s) {
        co_await engine::WaitForSeconds(s);
        journal.push_back("scaled");
    }
    Routine Real(float s) {
        co_await engine::WaitForSecondsRealtime(s);
        journal.push_back("real");
    }
    Routine Until() {
        co_await engine::WaitUntil([this] { return flag; });
        journal.push_back("until");
        co_await engine::WaitWhile([this] { return flag; });
        journal.push_back("while");
    }
    Routine Outer() {
        journal.push_back("outer begins");
        co_await Inner();
        journal.push_back("outer ends");
    }
    Routine Inner() {
        journal.push_back("inner begins");
        co_await engine::NextFrame();
        journal.push_back("inner ends");
    }
    Routine EndOfFrame() {
        co_await engine::EndOfFrame();
        journal.push_back("end of frame");
    }
    Routine SelfDeactivating() {
        gameObject()->SetActive(false);
        journal.push_back("runs on to its next wait");
        co_await engine::NextFrame();
        journal.push_back("never");
    }

  protected:
    void LateUpdate() override { journal.push_back("late"); }
};

class CoreRoutineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        journal.clear();
        h.Load("Test", [this](engine::Scene&) {
            runner = GameObject::Create("Runner")->AddComponent<Runner>();
        });
    }
    engine::testing::SceneHarness h{0.1};
    Runner* runner = nullptr;
};

TEST_F(CoreRoutineTest, FrameWaitsResumeOncePerFrameAndNestedRoutinesRunInline) {
    runner->StartCoroutine(runner->Frames(2));
    runner->StartCoroutine(runner->Outer());
    EXPECT_THAT(journal, ElementsAre("outer begins", "inner begins"));
    journal.clear();
    h.StepFrames(3);
    EXPECT_THAT(journal, ElementsAre("frame 1", "inner ends", "outer ends", "late", "frame 2",
                                     "late", "late"));
    EXPECT_EQ(h.engine().routines().count(), 0u);
}

TEST_F(CoreRoutineTest, ScaledWaitsFreezeAtTimeScaleZeroWhileRealWaitsGoOn) {
    Time::setTimeScale(0.0f);
    runner->StartCoroutine(runner->Scaled(0.22f));
    runner->StartCoroutine(runner->Real(0.25f));
    h.StepFrames(2);
    EXPECT_THAT(journal, ElementsAre("late", "late"));
    h.StepFrames(1);  // 0.3 s of real time
    EXPECT_THAT(journal, ElementsAre("late", "late", "real", "late"));
    journal.clear();
    h.StepFrames(20);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "scaled"), 0);
    Time::setTimeScale(0.5f);  // 0.05 s of game time per frame
    h.StepFrames(4);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "scaled"), 0);
    h.StepFrames(1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "scaled"), 1);
}

// How long a window may sleep before a routine is due: never sooner than the
// nearest timer (scaled ones at the time scale), at once for waits that need
// every frame, forever with nothing waiting.
TEST_F(CoreRoutineTest, SecondsUntilDueIsTheNearestWait) {
    const auto& routines = h.engine().routines();
    EXPECT_EQ(routines.SecondsUntilDue(1.0), std::numeric_limits<double>::infinity());
    Time::setTimeScale(0.5f);
    runner->StartCoroutine(runner->Scaled(1.0f));
    EXPECT_DOUBLE_EQ(routines.SecondsUntilDue(0.5), 2.0);
    EXPECT_EQ(routines.SecondsUntilDue(0.0), std::numeric_limits<double>::infinity());
    runner->StartCoroutine(runner->Real(0.25f));
    EXPECT_DOUBLE_EQ(routines.SecondsUntilDue(0.5), 0.25);
    h.StepFrames(3);  // 0.3 s: the real wait is over, 0.15 s of game time passed
    EXPECT_THAT(journal, ::testing::Contains("real"));
    EXPECT_NEAR(routines.SecondsUntilDue(0.5), 1.7, 1e-5);
    runner->StartCoroutine(runner->Until());
    EXPECT_EQ(routines.SecondsUntilDue(0.5), 0.0);
}

TEST_F(CoreRoutineTest, ConditionsAreTestedOncePerFrame) {
    runner->StartCoroutine(runner->Until());
    h.StepFrames(2);
    runner->flag = true;
    h.StepFrames(1);
    runner->flag = false;
    h.StepFrames(1);
    EXPECT_THAT(journal, ElementsAre("late", "late", "until", "late", "while", "late"));
}

TEST_F(CoreRoutineTest, EndOfFrameRunsAfterLateUpdate) {
    runner->StartCoroutine(runner->EndOfFrame());
    h.StepFrames(1);
    EXPECT_THAT(journal, ElementsAre("late", "end of frame"));
}

TEST_F(CoreRoutineTest, StoppedRoutinesNeverResume) {
    engine::Coroutine c = runner->StartCoroutine(runner->Frames(5));
    EXPECT_TRUE(c.IsRunning());
    h.StepFrames(1);
    runner->StopCoroutine(c);
    EXPECT_FALSE(c.IsRunning());
    runner->StartCoroutine(runner->Scaled(0.5f));
    runner->StopAllCoroutines();
    h.StepFrames(10);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "late"), 11);
    EXPECT_EQ(journal.size(), 12u);  // "frame 1" and the late updates
}

TEST_F(CoreRoutineTest, DeactivationStopsRoutinesAndTheyStayStopped) {
    runner->StartCoroutine(runner->Frames(5));
    runner->StartCoroutine(runner->Real(0.5f));
    runner->gameObject()->SetActive(false);
    EXPECT_EQ(h.engine().routines().count(), 0u);
    runner->gameObject()->SetActive(true);
    h.StepFrames(10);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "late"), 10);
    EXPECT_EQ(journal.size(), 10u);

    // A routine that deactivates its own object runs on to its next wait only.
    journal.clear();
    runner->StartCoroutine(runner->SelfDeactivating());
    EXPECT_THAT(journal, ElementsAre("runs on to its next wait"));
    h.StepFrames(2);
    EXPECT_EQ(journal.size(), 1u);
    EXPECT_EQ(h.engine().routines().count(), 0u);

    // Starting on an inactive object does nothing.
    EXPECT_FALSE(runner->StartCoroutine(runner->Frames(1)).IsRunning());
}

TEST_F(CoreRoutineTest, OwnerDestroyedMidWaitIsNeverCalledBack) {
    // Each waiting routine reads its owner when resumed; the sanitizer build
    // turns any resume after destruction into a failure.
    for (int i = 0; i < 3; ++i) {
        runner->StartCoroutine(runner->Frames(3));
        runner->StartCoroutine(runner->Scaled(0.2f));
        runner->StartCoroutine(runner->Until());
    }
    runner->StartCoroutine(runner->Outer());
    h.StepFrames(1);
    journal.clear();
    engine::Destroy(runner->gameObject());
    h.StepFrames(1);  // the object still lives through this frame
    EXPECT_EQ(h.engine().routines().count(), 0u);
    journal.clear();
    h.StepFrames(10);
    EXPECT_TRUE(journal.empty());
}

}  // namespace

// A window asleep on a still picture steps the engine once by all the time it
// slept: the clock takes that time whole, not clamped as a hitch would be, so
// a timer that came due meanwhile runs in that very frame.
TEST_F(CoreRoutineTest, AnIdleSleepAdvancesTheClockUnclamped) {
    runner->StartCoroutine(runner->Scaled(5.0f));
    const double before = h.engine().clock().time;
    h.engine().Step(5.05, 5.0);
    EXPECT_NEAR(h.engine().clock().time - before, 5.05, 1e-9);
    EXPECT_THAT(journal, ::testing::Contains("scaled"));
    h.engine().Step(5.0);  // a hitch, not a sleep: clamped
    EXPECT_NEAR(h.engine().clock().time - before, 5.05 + Time::maximumDeltaTime(), 1e-6);
}

// Between frames a sleeping window tests the conditions routines wait for, on
// the clock as the next frame would have it; one found to hold is not tested
// again (a condition may take what it tests for, as a poll of a reply does)
// and its routine resumes in the next frame. Peeking changes neither the
// clock nor what is still waiting.
TEST_F(CoreRoutineTest, PeekedConditionsSeeTheNextClockAndAreTestedOnce) {
    struct Probe : engine::Behaviour {
        int tests = 0;
        double deadline = 0.0;
        Routine Deadline() {
            co_await engine::WaitUntil([this] {
                ++tests;
                return Time::realtimeSinceStartup() >= deadline;
            });
            journal.push_back("deadline");
        }
    };
    auto* probe = runner->gameObject()->AddComponent<Probe>();
    h.StepFrames(1);
    engine::Engine& engine = h.engine();
    probe->deadline = engine.clock().realtime + 1.0;
    probe->StartCoroutine(probe->Deadline());
    const engine::Time::State clock = engine.clock();
    EXPECT_TRUE(engine.routines().waitsOnConditions());
    EXPECT_FALSE(engine.PeekWaits(0.5));
    EXPECT_TRUE(engine.PeekWaits(1.0));
    EXPECT_TRUE(engine.PeekWaits(1.0));
    EXPECT_EQ(probe->tests, 2);  // the second peek that holds does not test again
    EXPECT_EQ(engine.clock().realtime, clock.realtime);
    EXPECT_EQ(engine.clock().frameCount, clock.frameCount);
    journal.clear();
    engine.Step(1.0, 1.0);
    EXPECT_THAT(journal, ElementsAre("deadline", "late"));
    EXPECT_EQ(probe->tests, 2);
    EXPECT_FALSE(engine.routines().waitsOnConditions());
}

// What makes a frame busy (it ran more than the behaviours' updates, so the
// next one may show it) and what a sleeping window wakes for.
TEST_F(CoreRoutineTest, FramesAreBusyWhenTheyRunMoreThanUpdates) {
    engine::Engine& engine = h.engine();
    h.StepFrames(2);
    EXPECT_FALSE(engine.frameWasBusy());

    struct Case {
        const char* what;
        std::function<void()> cause;
    };
    const Case cases[] = {
        {"a key", [&] { engine.input().QueueKeyPress(engine::KeyCode::Space); }},
        {"a routine", [&] { runner->StartCoroutine(runner->Frames(1)); }},
        {"a frame asked for", [] { engine::Engine::RequestFrame(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.cause();
        h.StepFrames(1);
        EXPECT_TRUE(engine.frameWasBusy());
        h.StepFrames(2);
        EXPECT_FALSE(engine.frameWasBusy());
    }

    engine::Engine::RequestFrame();
    EXPECT_TRUE(engine.PeekWaits(0.0));  // wakes a sleeping window at once
    h.StepFrames(1);
    EXPECT_FALSE(engine.PeekWaits(0.0));

    // A frame asked for at a time: due then, and busy when it comes.
    EXPECT_EQ(engine.secondsUntilRequestedFrame(), std::numeric_limits<double>::infinity());
    engine.RequestFrameIn(0.25);
    engine.RequestFrameIn(5.0);
    EXPECT_NEAR(engine.secondsUntilRequestedFrame(), 0.25, 1e-9);
    h.StepFrames(2);
    EXPECT_FALSE(engine.frameWasBusy());
    h.StepFrames(1);
    EXPECT_TRUE(engine.frameWasBusy());
    EXPECT_EQ(engine.secondsUntilRequestedFrame(), std::numeric_limits<double>::infinity());
}

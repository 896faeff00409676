// Routines: each kind of wait against scaled and real time, nesting, stopping,
// and owners that are deactivated or destroyed while a routine waits.
#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/Behaviour.h"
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

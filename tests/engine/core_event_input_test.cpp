// The multicast event, keyboard input as per-frame data, and the clock.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/Application.h"
#include "engine/Behaviour.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "support/SceneHarness.h"

namespace {

using engine::Event;
using engine::Input;
using engine::KeyCode;
using engine::Time;
using ::testing::ElementsAre;

// Exercises the engine's per-frame plumbing: handler lists that change while they are being
// called, key and pointer input that lasts for set frames, and the clock's arithmetic. The first
// case needs only an event; the others load a scene into a harness, queue input or step the
// engine, then check what was recorded or reported. Input is queued before the step that delivers
// it, so the order of queue and step calls decides which frame sees it.
TEST(CoreEventTest, HandlersMayRemoveThemselvesAndAddOthersDuringInvoke) {
    Event<int> e;
    std::vector<std::string> calls;
    Event<int>::Id selfId = 0;
    // The handler captures selfId by reference because the id exists only once Add has returned;
    // by the time Invoke runs the handler, the variable holds the real id.
    selfId = e.Add([&](int v) {
        calls.push_back("once " + std::to_string(v));
        e.Remove(selfId);
    });
    e += [&](int v) {
        calls.push_back("adder " + std::to_string(v));
        if (v == 1) e.Add([&](int w) { calls.push_back("late " + std::to_string(w)); });
    };
    const auto removedLater = e.Add([&](int v) { calls.push_back("third " + std::to_string(v)); });
    // The handler added during this call is not run by it: "late" first appears with 2. A handler
    // removing itself does not make the call skip those after it either.
    e.Invoke(1);
    e.Remove(removedLater);
    e.Invoke(2);
    EXPECT_THAT(calls, ElementsAre("once 1", "adder 1", "third 1", "adder 2", "late 2"));
    EXPECT_EQ(e.size(), 2u);
    e.Remove(12345);  // unknown ids are ignored
}

class Listener : public engine::Behaviour {};

TEST(CoreEventTest, HandlerOfADestroyedOwnerIsDropped) {
    engine::testing::SceneHarness h;
    h.Load("Test", [](engine::Scene&) {});
    auto* owner = engine::GameObject::Create("L")->AddComponent<Listener>();
    Event<> e;
    int calls = 0;
    // Passing the owner ties the handler to that component's life: nothing here calls Remove, yet
    // the second Invoke leaves calls at 1 and the event empty.
    e.Add(owner, [&] { ++calls; });
    e.Invoke();
    engine::Destroy(owner->gameObject());
    h.StepFrames(1);
    e.Invoke();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(e.empty());
}

class KeyWatcher : public engine::Behaviour {
  public:
    std::vector<std::string> seen;

  protected:
    // Adds one string per Update, even an empty one, so positions in seen match frames.
    void Update() override {
        std::string s;
        if (Input::GetKeyDown(KeyCode::Alpha5)) s += "down ";
        if (Input::GetKey(KeyCode::Alpha5)) s += "held ";
        if (Input::GetKeyUp(KeyCode::Alpha5)) s += "up ";
        s += Input::inputString();
        seen.push_back(s);
    }
};

TEST(CoreInputTest, KeysAreDownHeldAndUpForTheRightFrames) {
    engine::testing::SceneHarness h;
    KeyWatcher* w = nullptr;
    h.Load("Test", [&](engine::Scene&) {
        w = engine::GameObject::Create("W")->AddComponent<KeyWatcher>();
    });
    h.engine().input().QueueKeyDown(KeyCode::Alpha5);
    h.engine().input().QueueText("5");
    h.StepFrames(2);
    h.engine().input().QueueKeyUp(KeyCode::Alpha5);
    h.StepFrames(1);
    // No text is queued with this press, so its first frame lacks the "5". PressKey steps both of
    // its frames itself, giving 2 + 1 + 2 = 5 entries.
    h.PressKey(KeyCode::Alpha5);  // the driver's press: down one frame, up the next
    EXPECT_THAT(w->seen, ElementsAre("down held 5", "held ", "up ", "down held ", "up "));
}

TEST(CoreTimeTest, ClockClampsLongFramesAndScalesInOnePlace) {
    engine::testing::SceneHarness h;
    h.Load("Test", [](engine::Scene&) {});
    Time::setTimeScale(0.5f);
    h.engine().Step(0.1);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.05f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.1f);
    h.engine().Step(5.0);  // a stall: clamped to the maximum delta
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), Time::maximumDeltaTime());
    EXPECT_NEAR(Time::realtimeSinceStartup(), 5.1f, 1e-5f);
    // Game time sums the clamped, scaled deltas: 0.1 * 0.5 from the first step, then half the
    // maximum delta. Real time keeps the whole 0.1 + 5.0.
    EXPECT_NEAR(Time::time(), 0.05f + Time::maximumDeltaTime() * 0.5f, 1e-5f);
    EXPECT_EQ(Time::frameCount(), 2u);
    // A negative scale is stored as 0, so game time cannot run backwards.
    Time::setTimeScale(-3.0f);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.0f);
    h.engine().Step(-1.0);  // nonsense from a platform counts as no time
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.0f);
}

}  // namespace

namespace {

class Quitter : public engine::Behaviour {
  protected:
    void Update() override {
        if (++frames == 3) engine::Application::Quit();
    }
    int frames = 0;
};

TEST(CoreHeadlessDriverTest, TapsReachTheInputHookAndQuitEndsTheRun) {
    engine::testing::SceneHarness h;
    h.Load("Test",
           [](engine::Scene&) { engine::GameObject::Create("Q")->AddComponent<Quitter>(); });
    std::vector<std::string> seen;
    h.engine().onInput().Add([&] {
        for (const engine::PointerEvent& e : h.engine().pointerEvents())
            seen.push_back(std::to_string(static_cast<int>(e.kind)) + "@" +
                           std::to_string(static_cast<int>(e.position.x)) + "," +
                           std::to_string(static_cast<int>(e.position.y)));
    });
    h.Tap({100.0f, 200.0f});
    EXPECT_THAT(seen, ElementsAre("0@100,200", "1@100,200"));  // down, then up a frame later
    EXPECT_EQ(engine::Screen::width(), 1080);
    // The tap already took two frames, so frames stands at 2 and a single further Update reaches
    // 3.
    EXPECT_EQ(h.driver().RunUntilQuit(60.0), 1u);  // the third Update asks to quit
    EXPECT_TRUE(engine::Application::isQuitRequested());
}

}  // namespace

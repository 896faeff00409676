// Lifecycle hooks: their order in scene builds, prefabs and run-time additions,
// activation, and deferred destruction with weak references.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/Application.h"
#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "support/SceneHarness.h"

namespace {

using engine::GameObject;
using engine::Ref;
using engine::testing::SceneHarness;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Records the lifecycle hooks of probe components in one shared journal and compares it with the
// exact order expected. The cases build scenes through the harness, change activation, destroy
// objects or step frames, then take the journal, which also empties it, so an expectation covers
// just the hooks since the last take. The journal outlives a single case, so the fixture clears it
// before each one. Awake and OnEnable are noted at the change that causes them, while Start,
// Update and LateUpdate wait for a stepped frame. The last case checks the frame rate setting
// instead.
std::vector<std::string> journal;

class Probe : public engine::Behaviour {
  public:
    std::string label;
    int value = 0;
    // Starts at -1 so that an Awake that never ran can be told from one that saw the default value
    // of 0.
    int valueAtAwake = -1;

  protected:
    void Awake() override {
        valueAtAwake = value;
        Note("Awake");
    }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationPause(bool p) override { Note(p ? "Pause" : "Resume"); }
    void OnApplicationFocus(bool f) override { Note(f ? "Focus" : "Unfocus"); }

  private:
    void Note(const char* hook) { journal.push_back(label + ":" + hook); }
};

// When the component wakes inside AddComponent, its Awake runs before label and value are set, so
// that note has an empty label. In a scene or prefab builder the hooks come later and see both.
Probe* AddProbe(GameObject* go, std::string label, int value = 0) {
    auto* p = go->AddComponent<Probe>();
    p->label = std::move(label);  // set after adding, as a scene builder does
    p->value = value;
    return p;
}

class CoreLifecycleTest : public ::testing::Test {
  protected:
    void SetUp() override { journal.clear(); }
    std::vector<std::string> Take() {
        auto out = journal;
        journal.clear();
        return out;
    }
    SceneHarness h;
};

TEST_F(CoreLifecycleTest, SceneBuildAwakesAfterTheBuilderInHierarchyOrderThenRaisesLoaded) {
    Ref<Probe> a, c, d;
    engine::SceneManager::sceneLoaded().Add(
        [](engine::Scene& s) { journal.push_back("loaded:" + s.name()); });
    h.Load("Test", [&](engine::Scene&) {
        GameObject* root = GameObject::Create("A");
        a = AddProbe(root, "a", 7);
        GameObject* hidden = GameObject::Create("C");
        hidden->SetActive(false);
        c = AddProbe(hidden, "c");
        // B is created before the probe "d" is added to A, yet d wakes first: the expected order
        // finishes the components of an object before going down to its children, whatever the
        // order of creation.
        AddProbe(GameObject::Create("B", root->transform()), "b");
        d = AddProbe(root, "d");
        d->setEnabled(false);
        EXPECT_THAT(journal, IsEmpty());  // nothing runs while the builder does
    });
    // The disabled d gets Awake but no OnEnable, and c gets neither because its object is
    // inactive. The loaded event comes after all of these hooks.
    EXPECT_THAT(Take(), ElementsAre("a:Awake", "a:OnEnable", "d:Awake", "b:Awake", "b:OnEnable",
                                    "loaded:Test"));
    EXPECT_EQ(a->valueAtAwake, 7);

    h.StepFrames(1);
    // Each phase finishes for all probes before the next begins, so b has started before a gets
    // its first Update.
    EXPECT_THAT(Take(), ElementsAre("a:Start", "b:Start", "a:Update", "b:Update", "a:LateUpdate",
                                    "b:LateUpdate"));

    c->gameObject()->SetActive(true);  // first activation wakes it
    EXPECT_THAT(Take(), ElementsAre("c:Awake", "c:OnEnable"));
    // d already had its Awake during the load, so enabling it raises OnEnable alone; its Start is
    // held back until the next frame.
    d->setEnabled(true);
    EXPECT_THAT(Take(), ElementsAre("d:OnEnable"));
    h.StepFrames(1);
    // The updates follow the order in which the probes were enabled: a, b, c, d. Hierarchy order
    // would have put d, which sits on A, ahead of b.
    EXPECT_THAT(Take(),
                ElementsAre("c:Start", "d:Start", "a:Update", "b:Update", "c:Update", "d:Update",
                            "a:LateUpdate", "b:LateUpdate", "c:LateUpdate", "d:LateUpdate"));
}

TEST_F(CoreLifecycleTest, RunTimeComponentsWakeAtOnceButPrefabsWaitForTheirBuilder) {
    h.Load("Test", [](engine::Scene&) {});
    GameObject* go = GameObject::Create("Live");
    Probe* live = AddProbe(go, "live", 3);
    EXPECT_EQ(live->valueAtAwake, 0);  // woke inside AddComponent, before the field was set
    // Drops the notes made while the live probe woke, so that the check inside the prefab builder
    // starts from an empty journal.
    Take();

    engine::Prefab prefab{"Monster", [](GameObject& root) {
                              AddProbe(&root, "root", 5);
                              AddProbe(GameObject::Create("Child", root.transform()), "child", 6);
                              EXPECT_THAT(journal, IsEmpty());
                          }};
    // The builder runs to its end before any probe wakes, so the same AddProbe call that left 0 at
    // Awake on the live object gives 5 and 6 here.
    GameObject* made = engine::Instantiate(prefab, go->transform());
    EXPECT_THAT(Take(),
                ElementsAre("root:Awake", "root:OnEnable", "child:Awake", "child:OnEnable"));
    EXPECT_EQ(made->GetComponent<Probe>()->valueAtAwake, 5);
    EXPECT_EQ(made->transform()->parent(), go->transform());
    EXPECT_EQ(made->GetComponentsInChildren<Probe>().back()->valueAtAwake, 6);
}

TEST_F(CoreLifecycleTest, DeactivationDisablesTheSubtreeAndActivationReenablesWithoutNewAwake) {
    Ref<Probe> parent;
    h.Load("Test", [&](engine::Scene&) {
        GameObject* p = GameObject::Create("P");
        parent = AddProbe(p, "p");
        AddProbe(GameObject::Create("K", p->transform()), "k");
    });
    h.StepFrames(1);
    Take();
    GameObject* p = parent->gameObject();
    p->SetActive(false);
    EXPECT_THAT(Take(), ElementsAre("p:OnDisable", "k:OnDisable"));
    // The child keeps its own active flag and is inactive only through its parent, which is why
    // reactivating the parent alone brings it back.
    EXPECT_FALSE(p->transform()->GetChild(0)->gameObject()->activeInHierarchy());
    EXPECT_TRUE(p->transform()->GetChild(0)->gameObject()->activeSelf());
    h.StepFrames(1);
    EXPECT_THAT(Take(), IsEmpty());
    p->SetActive(true);
    EXPECT_THAT(Take(), ElementsAre("p:OnEnable", "k:OnEnable"));
    h.StepFrames(1);
    // No Start appears, since both probes had theirs in the first frame; a new activation does not
    // repeat it.
    EXPECT_THAT(Take(), ElementsAre("p:Update", "k:Update", "p:LateUpdate", "k:LateUpdate"));
}

TEST_F(CoreLifecycleTest, DestroyWaitsForTheEndOfTheFrameAndRefsThenReadAsNone) {
    // Weak references are needed here because the test reads them after their targets are
    // destroyed, when a raw pointer would dangle.
    Ref<Probe> parent, child, lone;
    h.Load("Test", [&](engine::Scene&) {
        GameObject* p = GameObject::Create("P");
        parent = AddProbe(p, "p");
        child = AddProbe(GameObject::Create("K", p->transform()), "k");
        lone = AddProbe(GameObject::Create("L"), "l");
    });
    h.StepFrames(1);
    Take();
    Ref<GameObject> parentObject = parent->gameObject();
    engine::Destroy(parentObject.get());
    engine::Destroy(lone.get());  // only the component
    EXPECT_TRUE(parent);
    EXPECT_TRUE(parentObject);
    EXPECT_THAT(Take(), IsEmpty());

    h.StepFrames(1);  // the queued objects still update in this frame
    // Destruction follows the last LateUpdate. It takes the queued objects in the order of the
    // Destroy calls, P before l, but within P the child's probe goes before the parent's, each
    // with OnDisable directly before OnDestroy.
    EXPECT_THAT(Take(), ElementsAre("p:Update", "k:Update", "l:Update", "p:LateUpdate",
                                    "k:LateUpdate", "l:LateUpdate", "k:OnDisable", "k:OnDestroy",
                                    "p:OnDisable", "p:OnDestroy", "l:OnDisable", "l:OnDestroy"));
    EXPECT_FALSE(parent);
    // The child was never passed to Destroy; it went with its parent's object, and its reference
    // reads as none all the same.
    EXPECT_TRUE(child == nullptr);
    EXPECT_EQ(parentObject.get(), nullptr);
    EXPECT_FALSE(lone);
    ASSERT_EQ(h.engine().activeScene().rootCount(), 1u);  // L stays, without its probe
    EXPECT_EQ(h.engine().activeScene().GetRootGameObjects()[0]->GetComponent<Probe>(), nullptr);
    h.StepFrames(1);
    EXPECT_THAT(Take(), IsEmpty());
}

TEST_F(CoreLifecycleTest, ApplicationPauseAndFocusReachEveryEnabledBehaviour) {
    h.Load("Test", [](engine::Scene&) {
        AddProbe(GameObject::Create("A"), "a");
        // Disabled after it was added, b must stay out of the journal for all three changes below.
        AddProbe(GameObject::Create("B"), "b")->setEnabled(false);
    });
    Take();
    h.SetPaused(true);
    h.SetFocused(false);
    h.SetPaused(false);
    // The notes are there without a stepped frame, so these hooks run inside the SetPaused and
    // SetFocused calls.
    EXPECT_THAT(Take(), ElementsAre("a:Pause", "a:Unfocus", "a:Resume"));
}

}  // namespace

// A scene that asks for a lower frame rate keeps it only while it is loaded:
// the next scene starts from the default.
TEST_F(CoreLifecycleTest, EachSceneLoadStartsFromTheDefaultFrameRate) {
    // The builder's 30 must still hold once Load has returned, so a reset to the default has to
    // come before the builder runs, not after it.
    h.Register("Slow", [](engine::Scene&) { engine::Application::targetFrameRate = 30; });
    h.Register("Plain", [](engine::Scene&) {});
    h.Load("Slow");
    EXPECT_EQ(engine::Application::targetFrameRate, 30);
    h.Load("Plain");
    EXPECT_EQ(engine::Application::targetFrameRate, engine::Application::kDefaultFrameRate);
}

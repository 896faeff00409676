/*
 * Checks the animator state machine, per-renderer materials, particle playback and fog settings
 * against a scene stepped by a test harness. The fixture builds one animator inside the scene load
 * and hands it a pose controller. Tests then set triggers, flags or fields, step frames or
 * seconds, and read the resulting state back. Animator parameters take effect when the harness
 * steps, so the order of setting, stepping and checking matters. Time scale and fog are set
 * through static calls and are not tied to the fixture's own objects.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/MeshRenderer.h"
#include "engine/ParticleSystem.h"
#include "engine/RenderSettings.h"
#include "engine/Time.h"
#include "support/SceneHarness.h"

namespace engine {
namespace {

// The monster's poses: walking, knocked back (and back to walking once the
// clip has played), attacking, celebrating, and defeated from anywhere.
std::shared_ptr<AnimatorController> MonsterPoses() {
    auto c = std::make_shared<AnimatorController>();
    // Walk is added first and is the state the tests expect to start in. Knockback is given a
    // length of 0.5 and does not loop, so it can run out.
    c->AddState("Walk").AddState("Knockback", 0.5f, false).AddState("Attack").AddState("Victory");
    c->AddState("Defeated", 1.0f, false);
    c->AddParameter("IsDefeated", AnimatorParameterType::Bool);
    c->AddTriggerTransition("Walk", "Knockback", "Knockback");
    // With no conditions, this transition fires on exit time alone. The condition-driven ones
    // below pass -1 instead, so they need not wait for a clip.
    c->AddTransition({"Knockback", "Walk", {}, 0.5f});
    // An empty source name lets the transition start from whatever state is current.
    c->AddTriggerTransition("", "Walk", "Walk");
    c->AddTriggerTransition("", "Attack", "Attack");
    c->AddTriggerTransition("", "Victory", "Victory");
    // A bool is not consumed the way a trigger is, so the matching IfNot transition below is what
    // lets the monster leave Defeated.
    c->AddTransition({"", "Defeated", {{"IsDefeated", ConditionMode::If, 0.0f}}, -1.0f});
    c->AddTransition({"Defeated", "Walk", {{"IsDefeated", ConditionMode::IfNot, 0.0f}}, -1.0f});
    return c;
}

class WorldAnimationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The animator is created inside the load callback so that it belongs to the Battle scene;
        // animator_ merely borrows it.
        harness_.Load("Battle", [this](Scene&) {
            animator_ = GameObject::Create("Mummy")->AddComponent<Animator>();
            animator_->setController(MonsterPoses());
        });
    }
    testing::SceneHarness harness_;
    Animator* animator_ = nullptr;
};

TEST_F(WorldAnimationTest, TriggersMoveThroughStatesAndAreConsumed) {
    EXPECT_EQ(animator_->currentState(), "Walk");
    animator_->SetTrigger("Knockback");
    // Setting a trigger changes nothing by itself; the transition is taken, and the trigger
    // consumed, during the step.
    harness_.StepFrames();
    EXPECT_EQ(animator_->currentState(), "Knockback");
    EXPECT_FALSE(animator_->IsTriggerSet("Knockback"));
    harness_.StepSeconds(0.6);  // the knockback clip ends by exit time
    EXPECT_EQ(animator_->currentState(), "Walk");

    animator_->SetTrigger("Attack");
    animator_->SetTrigger("Victory");  // not consumed by the attack
    // Both triggers are set, yet one step takes one transition: Attack first, then Victory on the
    // next step from the trigger left over.
    harness_.StepFrames();
    EXPECT_EQ(animator_->currentState(), "Attack");
    harness_.StepFrames();
    EXPECT_EQ(animator_->currentState(), "Victory");

    animator_->SetBool("IsDefeated", true);
    // Three frames with the flag still true show that the state settles in Defeated.
    harness_.StepFrames(3);
    EXPECT_EQ(animator_->currentState(), "Defeated");
    EXPECT_TRUE(animator_->GetBool("IsDefeated"));
    animator_->SetBool("IsDefeated", false);
    harness_.StepFrames();
    EXPECT_EQ(animator_->currentState(), "Walk");

    // A trigger no transition from here tests stays set until reset.
    animator_->SetTrigger("Knockback");
    // Set and reset happen before the next step, so the Walk to Knockback transition does not see
    // the trigger.
    animator_->ResetTrigger("Knockback");
    harness_.StepFrames();
    EXPECT_EQ(animator_->currentState(), "Walk");
}

TEST_F(WorldAnimationTest, ScaledTimeFreezesTheExitTimeUnlessUnscaled) {
    animator_->SetTrigger("Knockback");
    harness_.StepFrames();
    Time::setTimeScale(0.0f);
    // A full second is twice the clip length, yet at scale zero the animator's clock stands still
    // and the exit time is not reached.
    harness_.StepSeconds(1.0);
    EXPECT_EQ(animator_->currentState(), "Knockback");
    animator_->setUpdateMode(Animator::UpdateMode::UnscaledTime);
    harness_.StepSeconds(0.6);
    EXPECT_EQ(animator_->currentState(), "Walk");
    // The scale is static, so the test restores it. The checks above are EXPECTs, which carry on
    // after a failure, so this line is still reached.
    Time::setTimeScale(1.0f);
}

TEST_F(WorldAnimationTest, RendererMaterialsAreInstancedOnlyWhenAsked) {
    auto shared = std::make_shared<Material>("Mummy/Body");
    shared->SetFloat("DissolveAmount", 0.0f);
    auto* a = GameObject::Create("A")->AddComponent<MeshRenderer>();
    auto* b = GameObject::Create("B")->AddComponent<MeshRenderer>();
    a->setSharedMaterials({shared, std::make_shared<Material>("Outline")});
    b->setSharedMaterial(shared);

    // Asking for material() gives this renderer its own copy, so 0.7 lands there while the shared
    // material keeps the 0.0 set above.
    a->material()->SetFloat("DissolveAmount", 0.7f);
    a->material()->EnableKeyword("_EMISSION");
    a->materials()[1]->SetColor("_Color", Color::red());
    EXPECT_FLOAT_EQ(a->material()->GetFloat("DissolveAmount"), 0.7f);
    EXPECT_FLOAT_EQ(shared->GetFloat("DissolveAmount"), 0.0f);
    EXPECT_FALSE(b->sharedMaterial()->IsKeywordEnabled("_EMISSION"));
    EXPECT_EQ(a->material(), a->material());  // one instance, kept

    auto dissolve = std::make_shared<Material>("Dissolve");
    // A material assigned this way is used as it is, without another copy, hence the pointer
    // comparison.
    a->setMaterial(dissolve);
    EXPECT_EQ(a->material(), dissolve.get());
}

TEST_F(WorldAnimationTest, ParticlesReplayOnActivationAndStopAfterTheirDuration) {
    GameObject* effect = GameObject::Create("Lightning");
    auto* particles = effect->AddComponent<ParticleSystem>();
    EXPECT_TRUE(particles->isPlaying());  // play on awake
    particles->setDuration(0.5f);
    particles->setStartLifetime(0.25f);
    // Emission lasts 0.5 s and the last particle another 0.25 s, so playback is over by 0.75 s,
    // inside the stepped second.
    harness_.StepSeconds(1.0);
    EXPECT_FALSE(particles->isPlaying());
    effect->SetActive(false);
    // No frame is stepped after this, so reactivation itself must restart playback. Together with
    // the play on awake that makes a count of two.
    effect->SetActive(true);
    EXPECT_TRUE(particles->isPlaying());
    EXPECT_EQ(particles->playCount(), 2);
}

TEST_F(WorldAnimationTest, FogBelongsToTheSceneItWasSetIn) {
    RenderSettings::setFog(true);
    RenderSettings::setFogDensity(0.08f);
    harness_.StepFrames();
    EXPECT_FLOAT_EQ(RenderSettings::fogDensity(), 0.08f);
    // A negative density is clamped to zero.
    RenderSettings::setFogDensity(-1.0f);
    EXPECT_FLOAT_EQ(RenderSettings::fogDensity(), 0.0f);
    // Fog is made non-default again so that the scene load below has something to reset.
    RenderSettings::setFogDensity(0.08f);
    harness_.Load("Menu", [](Scene&) {});
    EXPECT_FALSE(RenderSettings::fog());
    EXPECT_FLOAT_EQ(RenderSettings::fogDensity(), RenderSettings::Values{}.fogDensity);
}

}  // namespace
}  // namespace engine

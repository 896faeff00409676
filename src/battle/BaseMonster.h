#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/Animator.h"
#include "engine/Behaviour.h"
#include "engine/Color.h"
#include "engine/Ease.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Ref.h"
#include "engine/Sequence.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/VisualEffect.h"
#include "questions/MonstersData.h"
#include "questions/OutlineColorsData.h"

namespace Korvane::Cryptsum {

class Shield;

// One monster of the battle: walks down the corridor (toward smaller z) through
// three speed zones split at z = 2 and z = -3, optionally swaying from side to
// side, carries one question shield per life, checks the digits the player types
// against its highlighted question, loses a shield when its locked selection is
// answered, and dissolves when the last one breaks. Its object belongs to the
// spawner's pool: after the death sequence it is deactivated and later set up
// again for a new life.
class BaseMonster : public engine::Behaviour {
  public:
    using SumsLevel = MonstersData::SumsLevel;
    using SumsType = MonstersData::SumsType;
    using Abilities = MonstersData::Abilities;
    using MonsterDie = engine::Event<>;

    // Layer of living monsters (what target picking hits); defeated ones go to 0.
    static constexpr int kMonsterLayer = 7;
    // World z of the speed zones' borders.
    static constexpr float kFarZoneZ = 2.0f;
    static constexpr float kNearZoneZ = -3.0f;

    // Configured on the template.
    float increaseSpeedTimer = 5.0f;
    float increaseSpeedAmount = 0.05f;
    float acceleration = 0.5f;
    float deacceleration = 0.5f;
    float multipleSelectionShockwaveForce = 1.0f;

    float speedTimer = 0.0f;
    std::int32_t monsterLife = 0;
    float moveSpeed = 0.0f;
    float currentSpeed = 0.0f;
    float maxSpeed = 0.0f;
    float minSpeed = 0.0f;
    float currentEngagementMultiple = 1.0f;
    SumsLevel sumLevel = SumsLevel::Level1;
    SumsType sumType = SumsType::Sum;
    Abilities ability = Abilities::None;
    glm::vec3 target{0.0f};
    glm::vec3 finishTarget{0.0f};
    bool walking = true;
    bool reachTarget = false;
    std::vector<std::int32_t> lastDigitsLists;
    std::int32_t lastShieldValue = -1;
    bool isShieldOpen = false;
    bool stillTyping = false;
    const OutlineColorsData* outlineColorsData = nullptr;
    std::array<float, 5> outlineThicknessLevel{0.02f, 0.03f, 0.04f, 0.05f, 0.06f};
    engine::Color outlineColor;
    engine::Color outlineDisabledColor;
    std::shared_ptr<engine::Material> outlineMaterial;
    engine::Ref<engine::Animator> animator;
    std::string knockbackTrigger = "Knockback";
    std::string walkTrigger = "Walk";
    std::string attackTrigger = "Attack";
    std::string victoryTrigger = "Victory";
    engine::Ref<engine::SkinnedMeshRenderer> meshRenderer;
    float flashColorTime = 0.15f;
    bool defeated = false;
    std::shared_ptr<engine::Material> dissolveShaderMaterial;
    engine::Ref<engine::GameObject> mummyEyes;
    engine::Ref<engine::VisualEffect> dissolveParticles;
    float dissolveTime = 1.0f;
    float delayBeforeDeath = 0.6f;
    std::shared_ptr<engine::Material> initialMaterial;
    float zigzagOffset = 0.6f;
    float zigzagMoveTime = 1.2f;
    engine::Ease zigzagEaseType = engine::Ease::InOutSine;
    engine::Sequence ZigZagSequence;
    float currentPositionX = 0.0f;
    MonsterDie OnMonsterDie;
    std::vector<std::shared_ptr<Shield>> shieldsList;

    std::shared_ptr<Shield> currentShield() const { return currentShield_; }

    void Setup(const MonstersData& monster, const glm::vec3& finalTarget, bool resetMonster);
    void CheckValue(std::int32_t value);
    bool CheckKeyboardValue(std::int32_t value);
    void ReceiveDamage();
    void MultipleSelectionShockwave(int monsterAmount, float spawnPosition, float finishPosition);
    void SetOutline(bool enable);
    void ClearKeyboardPreviousInput();
    void CloseShield();
    void OpenShield();
    void MultipleSelectionSpeed(bool enable, float engagementMultiple, int monsterAmount);

  protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

  private:
    void CreateShields();
    void RefreshCurrentShield();
    void DestroyShield();
    void DestroyMonster();
    void ResetMonster();
    // Speed for this frame from the zone the monster is in (z: its world z).
    void Acceleration(float z, float dt);
    void ZigZagMovement();
    void StopZigZag();
    void MonsterScream();
    engine::Routine DamageMonsterFeedback();
    engine::Routine MonsterDeathSequence();
    void SubscribeToAnswers();
    void UnsubscribeFromAnswers();
    engine::Material* BodyMaterial();
    // The pose the figure is drawn in, set with the animator's matching state.
    void SetPose(engine::FigurePose pose);

    std::shared_ptr<Shield> currentShield_;
    std::uint64_t shieldSubscription_ = 0;
    std::uint64_t answerSubscription_ = 0;
    bool subscribedToAnswers_ = false;
};

}  // namespace Korvane::Cryptsum

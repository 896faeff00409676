#include "services/presentation/MenuMummyAnimation.h"

#include "engine/Sequence.h"
#include "engine/Transform.h"
#include "engine/Tweens.h"

void MenuMummyAnimation::Start() {
    // A monster waiting for its turn is not shown standing in the corridor.
    for (const auto& monster : monstersArray)
        if (monster) monster->SetActive(false);
    launching_ = StartCoroutine(LaunchMonsters());
}

engine::Routine MenuMummyAnimation::LaunchMonsters() {
    for (size_t i = 0; i < monstersArray.size(); ++i) {
        if (i > 0) co_await engine::WaitForSecondsRealtime(delayBetweenMonsters);
        if (engine::GameObject* monster = monstersArray[i].get()) StartWalk(*monster);
    }
}

void MenuMummyAnimation::StartWalk(engine::GameObject& monster) {
    engine::Transform* t = monster.transform();
    const engine::Ref<engine::GameObject> ref(&monster);
    const float startY = startYPosition;
    // The callbacks at both ends of the timeline run on every cycle: each walk
    // begins at the start line, unseen, and ends hidden off screen.
    engine::Sequence walk = engine::Tweens::CreateSequence();
    walk.AppendCallback([ref, startY] {
        engine::GameObject* m = ref.get();
        if (!m) return;
        glm::vec3 p = m->transform()->localPosition();
        p.y = startY;
        m->transform()->setLocalPosition(p);
        m->transform()->setLocalScale(glm::vec3(0.0f));
        m->SetActive(true);
    });
    walk.Append(engine::Tweens::Scale(t, finalScale, animationTime).SetEase(scaleEaseType));
    walk.Join(engine::Tweens::LocalMoveY(t, endYPosition, animationTime).SetEase(moveEaseType));
    walk.Append(
        engine::Tweens::LocalMoveY(t, exitScreenYPosition, exitScreenTime).SetEase(moveEaseType));
    walk.AppendCallback([ref] {
        if (engine::GameObject* m = ref.get()) m->SetActive(false);
    });
    walk.SetLoops(-1, engine::LoopType::Restart).SetUpdate(true).SetLink(&monster);
}

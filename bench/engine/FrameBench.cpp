// Cost of one engine frame in a busy scene: 1,000 active behaviours with an
// Update, 1,000 routines waiting on timers and conditions, and 1,000 running
// tweens moving transforms. The goal is well under 0.3 ms per frame.
#include <benchmark/benchmark.h>

#include "engine/Behaviour.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "engine/RoutineScheduler.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/Tweens.h"

namespace {

class Walker : public engine::Behaviour {
  public:
    float speed = 1.0f;
    bool ready = false;

    engine::Routine Sleep(float seconds) {
        for (;;) co_await engine::WaitForSeconds(seconds);
    }
    engine::Routine Watch() {
        co_await engine::WaitUntil([this] { return ready; });
    }

  protected:
    void Update() override {
        glm::vec3 p = transform()->localPosition();
        p.z -= speed * engine::Time::deltaTime();
        transform()->setLocalPosition(p);
    }
};

void BuildScene(int behaviours, int routines, int tweens) {
    engine::SceneManager::Register("Bench", [=](engine::Scene&) {
        engine::GameObject* root = engine::GameObject::Create("Monsters");
        for (int i = 0; i < behaviours; ++i)
            engine::GameObject::Create("Monster", root->transform())->AddComponent<Walker>();
    });
    engine::SceneManager::LoadScene("Bench");
    engine::Engine::Get().FlushSceneLoad();
    auto walkers = engine::FindObjectsOfType<Walker>();
    for (int i = 0; i < routines && !walkers.empty(); ++i) {
        Walker* w = walkers[static_cast<size_t>(i) % walkers.size()];
        // Mostly timers, as the game's waits are; one in ten tests a condition.
        if (i % 10 == 0)
            w->StartCoroutine(w->Watch());
        else
            w->StartCoroutine(w->Sleep(1000.0f + static_cast<float>(i)));
    }
    for (int i = 0; i < tweens && !walkers.empty(); ++i) {
        Walker* w = walkers[static_cast<size_t>(i) % walkers.size()];
        engine::Tweens::LocalMoveX(w->transform(), 1.0f, 0.5f)
            .SetEase(engine::Ease::InOutSine)
            .SetLoops(-1, engine::LoopType::Yoyo);
    }
}

void BM_Frame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    engine::Engine engine;
    BuildScene(n, n, n);
    engine.Step(1.0 / 60.0);  // first frame runs Start
    for (auto _ : state) engine.Step(1.0 / 60.0);
    state.counters["routines"] = static_cast<double>(engine.routines().count());
    state.counters["tweens"] = engine::Tweens::TotalActive();
}
BENCHMARK(BM_Frame)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The parts alone, to see where the time goes.
void BM_FrameBehavioursOnly(benchmark::State& state) {
    engine::Engine engine;
    BuildScene(1000, 0, 0);
    engine.Step(1.0 / 60.0);
    for (auto _ : state) engine.Step(1.0 / 60.0);
}
BENCHMARK(BM_FrameBehavioursOnly)->Unit(benchmark::kMicrosecond);

void BM_FrameTweensOnly(benchmark::State& state) {
    engine::Engine engine;
    BuildScene(1000, 0, 1000);
    engine.Step(1.0 / 60.0);
    for (auto& w : engine::FindObjectsOfType<Walker>()) w->setEnabled(false);
    engine.Step(1.0 / 60.0);
    for (auto _ : state) engine.Step(1.0 / 60.0);
}
BENCHMARK(BM_FrameTweensOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

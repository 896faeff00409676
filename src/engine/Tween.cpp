/*
 * Forwards each call on a tween handle to the tween pool of the current engine. The handle carries
 * only an index and a generation, so the state lives in the pool's records, and the pool decides
 * whether the handle still refers to a live tween. With no current engine, queries return false or
 * 0 and the other calls do nothing, while setters still return the handle so that chains keep
 * working.
 */
#include "engine/Tween.h"

#include "engine/Engine.h"
#include "engine/TweenManager.h"

namespace engine {

namespace {
// Looked up anew on each call and not stored, so a handle holds no pointer that could outlive the
// engine.
TweenManager* Pool() {
    Engine* e = Engine::current();
    return e ? &e->tweens() : nullptr;
}
}  // namespace

bool Tween::IsActive() const {
    return Pool() && Pool()->IsActive(*this);
}
bool Tween::IsPlaying() const {
    return Pool() && Pool()->IsPlaying(*this);
}
bool Tween::IsComplete() const {
    return Pool() && Pool()->IsComplete(*this);
}
float Tween::Duration(bool includeLoops) const {
    return Pool() ? Pool()->Duration(*this, includeLoops) : 0.0f;
}
float Tween::Elapsed(bool includeLoops) const {
    return Pool() ? Pool()->Elapsed(*this, includeLoops) : 0.0f;
}
int Tween::CompletedLoops() const {
    return Pool() ? Pool()->CompletedLoops(*this) : 0;
}

Tween& Tween::SetEase(Ease ease) {
    if (auto* p = Pool()) p->SetEase(*this, ease);
    return *this;
}
Tween& Tween::SetLoops(int loops, LoopType type) {
    if (auto* p = Pool()) p->SetLoops(*this, loops, type);
    return *this;
}
Tween& Tween::SetDelay(float seconds) {
    if (auto* p = Pool()) p->SetDelay(*this, seconds);
    return *this;
}
// Also selects the Normal update type, so calling this after SetUpdate(UpdateType::Manual) hands
// the tween back to the engine's frame update.
Tween& Tween::SetUpdate(bool unscaled) {
    return SetUpdate(UpdateType::Normal, unscaled);
}
Tween& Tween::SetUpdate(UpdateType type, bool unscaled) {
    if (auto* p = Pool()) p->SetUpdate(*this, type, unscaled);
    return *this;
}
Tween& Tween::SetTarget(Object* target) {
    if (auto* p = Pool()) p->SetTarget(*this, target);
    return *this;
}
Tween& Tween::SetLink(GameObject* gameObject) {
    if (auto* p = Pool()) p->SetLink(*this, gameObject);
    return *this;
}
Tween& Tween::SetAutoKill(bool autoKill) {
    if (auto* p = Pool()) p->SetAutoKill(*this, autoKill);
    return *this;
}
Tween& Tween::SetRelative(bool relative) {
    if (auto* p = Pool()) p->SetRelative(*this, relative);
    return *this;
}
// There is one slot per kind of callback, so a second OnStart replaces the first. The same holds
// for the four setters below.
Tween& Tween::OnStart(std::function<void()> callback) {
    if (auto* p = Pool()) p->SetCallback(*this, TweenManager::Callback::Start, std::move(callback));
    return *this;
}
Tween& Tween::OnUpdate(std::function<void()> callback) {
    if (auto* p = Pool())
        p->SetCallback(*this, TweenManager::Callback::Update, std::move(callback));
    return *this;
}
Tween& Tween::OnStepComplete(std::function<void()> callback) {
    if (auto* p = Pool())
        p->SetCallback(*this, TweenManager::Callback::StepComplete, std::move(callback));
    return *this;
}
Tween& Tween::OnComplete(std::function<void()> callback) {
    if (auto* p = Pool())
        p->SetCallback(*this, TweenManager::Callback::Complete, std::move(callback));
    return *this;
}
Tween& Tween::OnKill(std::function<void()> callback) {
    if (auto* p = Pool()) p->SetCallback(*this, TweenManager::Callback::Kill, std::move(callback));
    return *this;
}

void Tween::Kill(bool complete) {
    if (auto* p = Pool()) p->Kill(*this, complete);
}
void Tween::Complete() {
    if (auto* p = Pool()) p->Complete(*this);
}
void Tween::Pause() {
    if (auto* p = Pool()) p->SetPaused(*this, true);
}
// Only clears the pause flag. It does not rewind, so a completed tween that was kept alive needs
// Restart to run again.
void Tween::Play() {
    if (auto* p = Pool()) p->SetPaused(*this, false);
}
void Tween::TogglePause() {
    if (auto* p = Pool()) p->TogglePause(*this);
}
void Tween::Restart(bool includeDelay) {
    if (auto* p = Pool()) p->Restart(*this, includeDelay);
}
void Tween::Goto(float seconds, bool andPlay) {
    if (auto* p = Pool()) p->Goto(*this, seconds, andPlay);
}
// Negative seconds count as 0 in the pool, so Step cannot play backwards; Goto can move to an
// earlier time.
void Tween::Step(float seconds) {
    if (auto* p = Pool()) p->Step(*this, seconds);
}

}  // namespace engine

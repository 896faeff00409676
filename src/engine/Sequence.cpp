/*
 * Forwards each timeline call to the TweenManager of the current engine, passing the sequence
 * itself as the one to edit. No timeline is kept in this class; each call returns the sequence so
 * that calls can be chained.
 */
#include "engine/Sequence.h"

#include "engine/Engine.h"
#include "engine/TweenManager.h"

namespace engine {

namespace {
// Looked up again on each call instead of being cached, so it follows whichever engine is current.
// With no engine it is null, and the builder calls then change nothing but still return the
// sequence.
TweenManager* Pool() {
    Engine* e = Engine::current();
    return e ? &e->tweens() : nullptr;
}
}  // namespace

Sequence& Sequence::Append(Tween tween) {
    if (auto* p = Pool()) p->Append(*this, tween);
    return *this;
}
Sequence& Sequence::Join(Tween tween) {
    if (auto* p = Pool()) p->Join(*this, tween);
    return *this;
}
Sequence& Sequence::Insert(float atSeconds, Tween tween) {
    if (auto* p = Pool()) p->Insert(*this, atSeconds, tween);
    return *this;
}
Sequence& Sequence::AppendInterval(float seconds) {
    if (auto* p = Pool()) p->AppendInterval(*this, seconds);
    return *this;
}
Sequence& Sequence::PrependInterval(float seconds) {
    if (auto* p = Pool()) p->PrependInterval(*this, seconds);
    return *this;
}
Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    if (auto* p = Pool()) p->AppendCallback(*this, std::move(callback));
    return *this;
}
Sequence& Sequence::InsertCallback(float atSeconds, std::function<void()> callback) {
    if (auto* p = Pool()) p->InsertCallback(*this, atSeconds, std::move(callback));
    return *this;
}
Sequence& Sequence::PrependCallback(std::function<void()> callback) {
    if (auto* p = Pool()) p->PrependCallback(*this, std::move(callback));
    return *this;
}

}  // namespace engine

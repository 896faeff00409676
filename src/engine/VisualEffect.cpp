/*
 * Answers property reads from one map per type and keeps the capped event log. Names are separate
 * per type, so a value stored with SetInt reads as 0 through GetFloat, though HasProperty finds
 * it.
 */
#include "engine/VisualEffect.h"

#include "engine/Time.h"

namespace engine {

namespace {

// The log only needs recent events; an effect replayed for hours keeps this many.
constexpr size_t kMaxEvents = 64;

// Unset names give the fallback and are not inserted. The maps' transparent comparator lets a
// string_view search without building a string.
template <class M>
auto Lookup(const M& map, std::string_view name, typename M::mapped_type fallback) {
    auto it = map.find(name);
    return it == map.end() ? fallback : it->second;
}

}  // namespace

float VisualEffect::GetFloat(std::string_view name) const {
    return Lookup(floats_, name, 0.0f);
}
int VisualEffect::GetInt(std::string_view name) const {
    return Lookup(ints_, name, 0);
}
bool VisualEffect::GetBool(std::string_view name) const {
    return Lookup(bools_, name, false);
}
glm::vec4 VisualEffect::GetVector4(std::string_view name) const {
    return Lookup(vectors_, name, glm::vec4(0.0f));
}

bool VisualEffect::HasProperty(std::string_view name) const {
    return floats_.count(name) || ints_.count(name) || bools_.count(name) || vectors_.count(name);
}

// Drops the oldest entry first, so the log stays in sending order.
void VisualEffect::SendEvent(std::string_view name) {
    if (events_.size() >= kMaxEvents) events_.erase(events_.begin());
    events_.push_back(SentEvent{std::string(name), Time::frameCount()});
}

void VisualEffect::OnEnable() {
    if (!initialEvent_.empty()) SendEvent(initialEvent_);
}

}  // namespace engine

#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/Behaviour.h"

namespace engine {

// A scripted visual effect (by asset name) driven by named properties and
// named events; the renderer plays it. Events are kept as a log (name and frame)
// so the renderer can start what each one triggers. Play sends "OnPlay" and
// Stop "OnStop"; enabling sends the initial event ("OnPlay" unless changed).
class VisualEffect : public Behaviour {
  public:
    struct SentEvent {
        std::string name;
        uint64_t frame;
    };

    const std::string& asset() const { return asset_; }
    void setAsset(std::string name) { asset_ = std::move(name); }
    // Empty = nothing on enable.
    const std::string& initialEventName() const { return initialEvent_; }
    void setInitialEventName(std::string name) { initialEvent_ = std::move(name); }

    void SetFloat(std::string_view name, float v) {
        floats_.insert_or_assign(std::string(name), v);
    }
    float GetFloat(std::string_view name) const;
    void SetInt(std::string_view name, int v) { ints_.insert_or_assign(std::string(name), v); }
    int GetInt(std::string_view name) const;
    void SetBool(std::string_view name, bool v) { bools_.insert_or_assign(std::string(name), v); }
    bool GetBool(std::string_view name) const;
    void SetVector3(std::string_view name, const glm::vec3& v) {
        vectors_.insert_or_assign(std::string(name), glm::vec4(v, 0.0f));
    }
    glm::vec3 GetVector3(std::string_view name) const { return glm::vec3(GetVector4(name)); }
    void SetVector4(std::string_view name, const glm::vec4& v) {
        vectors_.insert_or_assign(std::string(name), v);
    }
    glm::vec4 GetVector4(std::string_view name) const;
    bool HasProperty(std::string_view name) const;

    void SendEvent(std::string_view name);
    void Play() { SendEvent("OnPlay"); }
    void Stop() { SendEvent("OnStop"); }
    const std::vector<SentEvent>& sentEvents() const { return events_; }
    // The last event sent, or "" when none.
    std::string lastEvent() const { return events_.empty() ? std::string() : events_.back().name; }
    void ClearEvents() { events_.clear(); }

  protected:
    void OnEnable() override;

  private:
    std::string asset_;
    std::string initialEvent_ = "OnPlay";
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, int, std::less<>> ints_;
    std::map<std::string, bool, std::less<>> bools_;
    std::map<std::string, glm::vec4, std::less<>> vectors_;
    std::vector<SentEvent> events_;
};

}  // namespace engine

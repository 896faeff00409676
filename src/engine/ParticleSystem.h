#pragma once

#include "engine/Behaviour.h"
#include "engine/Color.h"

namespace engine {

// A particle effect as a "play" record: whether it plays, for how long, with
// which start colour. The renderer draws and animates the particles from these
// values; the component only keeps the clock. A looping system plays until
// stopped; one that does not loop stops by itself after duration plus the
// particles' start lifetime. With playOnAwake it starts each time its object is
// activated (pooled effects replay on reuse); deactivation stops and clears it.
class ParticleSystem : public Behaviour {
  public:
    float duration() const { return duration_; }
    void setDuration(float s) { duration_ = s; }
    bool loop() const { return loop_; }
    void setLoop(bool v) { loop_ = v; }
    bool playOnAwake() const { return playOnAwake_; }
    void setPlayOnAwake(bool v) { playOnAwake_ = v; }
    const Color& startColor() const { return startColor_; }
    void setStartColor(const Color& c) { startColor_ = c; }
    float startLifetime() const { return startLifetime_; }
    void setStartLifetime(float s) { startLifetime_ = s; }
    float simulationSpeed() const { return speed_; }
    void setSimulationSpeed(float s) { speed_ = s; }
    bool useUnscaledTime() const { return unscaled_; }
    void setUseUnscaledTime(bool v) { unscaled_ = v; }

    void Play();
    // Stops emitting; particles already out live on until the renderer is done.
    void Stop();
    // Stops and removes all particles.
    void Clear();
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return playing_ && (loop_ || time_ < duration_); }
    // Seconds since Play.
    float time() const { return time_; }
    // How many times Play was called (renderers restart on a change).
    int playCount() const { return playCount_; }

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

  private:
    float duration_ = 1.0f;
    bool loop_ = false;
    bool playOnAwake_ = true;
    Color startColor_ = Color::white();
    float startLifetime_ = 1.0f;
    float speed_ = 1.0f;
    bool unscaled_ = false;
    bool playing_ = false;
    float time_ = 0.0f;
    int playCount_ = 0;
};

}  // namespace engine

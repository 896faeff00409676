/*
 * Runs a play clock that Update advances by scaled or unscaled frame time; Stop freezes the clock
 * where it is, while Play and Clear rewind it.
 */
#include "engine/ParticleSystem.h"

#include "engine/Time.h"

namespace engine {

void ParticleSystem::Play() {
    playing_ = true;
    time_ = 0.0f;
    ++playCount_;
}

void ParticleSystem::Stop() {
    playing_ = false;
}

void ParticleSystem::Clear() {
    playing_ = false;
    time_ = 0.0f;
}

void ParticleSystem::OnEnable() {
    if (playOnAwake_) Play();
}

void ParticleSystem::OnDisable() {
    Clear();
}

void ParticleSystem::Update() {
    if (!playing_) return;
    time_ += (unscaled_ ? Time::unscaledDeltaTime() : Time::deltaTime()) * speed_;
    // With duration 1 and lifetime 1, playing ends once the clock reaches 2.
    if (!loop_ && time_ >= duration_ + startLifetime_) playing_ = false;
}

}  // namespace engine

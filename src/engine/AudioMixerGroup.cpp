/*
 * Converts decibels to linear gain recursively: -20 dB under a -20 dB parent gives 0.1 * 0.1 =
 * 0.01.
 */
#include "engine/AudioMixerGroup.h"

#include <cmath>

namespace engine {

float AudioMixerGroup::Gain() const {
    float own = volumeDb_ <= -80.0f ? 0.0f : std::pow(10.0f, volumeDb_ / 20.0f);
    return parent_ ? own * parent_->Gain() : own;
}

}  // namespace engine

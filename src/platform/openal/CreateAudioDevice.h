#pragma once

#include <filesystem>
#include <memory>

#include "engine/AudioDevice.h"

namespace platform::openal {

// The game's audio device: OpenAL on the default output, reading clips from
// assetsDirectory/sounds and assetsDirectory/music; where no output device
// opens, a silent device, with one warning logged. Install the result with
// engine::AudioDevice::SetCurrent.
std::shared_ptr<engine::AudioDevice> CreateAudioDevice(
    const std::filesystem::path& assetsDirectory);

}  // namespace platform::openal

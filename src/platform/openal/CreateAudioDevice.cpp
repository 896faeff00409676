/*
 * Chooses the sound output when called: OpenALAudioDevice::Open yields a device or fills in the
 * reason, and in the second case a SilentAudioDevice is returned, so the result is not null.
 */
#include "platform/openal/CreateAudioDevice.h"

#include <string>

#include <spdlog/spdlog.h>

#include "platform/openal/OpenALAudioDevice.h"
#include "platform/openal/SilentAudioDevice.h"

namespace platform::openal {

std::shared_ptr<engine::AudioDevice> CreateAudioDevice(
    const std::filesystem::path& assetsDirectory) {
    std::string error;
    if (auto device = OpenALAudioDevice::Open(assetsDirectory, error)) {
        spdlog::info("sound output: {}", device->deviceName());
        return device;
    }
    spdlog::warn("no sound output ({}); the game runs silent", error);
    return std::make_shared<SilentAudioDevice>();
}

}  // namespace platform::openal

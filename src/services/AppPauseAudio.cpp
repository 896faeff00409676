/*
 * Passes the engine's pause flag straight to the current audio device, so one call serves both
 * directions.
 */
#include "services/AppPauseAudio.h"

#include "engine/AudioDevice.h"

namespace Korvane::Cryptsum {

void AppPauseAudio::OnApplicationPause(bool paused) {
    engine::AudioDevice::Current().PauseAll(paused);
}

}  // namespace Korvane::Cryptsum

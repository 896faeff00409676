/*
 * Picks a clip by tag and plays it through a single source unless sound is muted. PlayAudioByTag
 * draws an index into the parallel lists and passes the clip to PlayAudio, which checks isMuted.
 */
#include "framework/core/AudioController.h"

#include <cstdint>

#include "engine/GameObject.h"
#include "framework/core/PlayerController.h"
#include "framework/util/UtilityController.h"

namespace Korvane::Selvo {

void AudioController::Awake() {
    BaseMonoController::Awake();
    if (IsDuplicate()) return;
    if (!audioSource) audioSource = GetComponent<engine::AudioSource>();
    SetMute();
}

void AudioController::SetMute() {
    // Read once into isMuted, so a changed preference takes effect only when SetMute is called
    // again.
    isMuted = PlayerController::GetPref("isMuted") == "Y";
}

void AudioController::PlayAudio(const engine::AudioClip& audioClip) {
    if (isMuted || !audioSource) return;
    audioSource->setClip(audioClip);
    audioSource->Play();
}

void AudioController::PlayAudioByTag(const std::string& tag) {
    if (auto clip = ChooseAudioByTag(tag)) PlayAudio(*clip);
}

std::optional<engine::AudioClip> AudioController::ChooseAudioByTag(const std::string& tag) const {
    std::vector<std::int32_t> indices;
    // Stops at the shorter list, so a tag without a clip is never drawn.
    for (size_t i = 0; i < audioClipTags.size() && i < audioClips.size(); ++i)
        if (audioClipTags[i] == tag) indices.push_back(static_cast<std::int32_t>(i));
    if (indices.empty()) return std::nullopt;
    return audioClips[static_cast<size_t>(UtilityController::ChooseFromSet(indices))];
}

}  // namespace Korvane::Selvo

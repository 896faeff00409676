#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/AudioClip.h"
#include "engine/AudioSource.h"
#include "engine/Ref.h"
#include "framework/core/BaseMonoController.h"

namespace Korvane::Selvo {

// Plays one of a set of tagged clips through one sound source, silent while
// the stored mute flag ("isMuted" = "Y") was set when it woke. Clips and tags
// are parallel lists set in the scene; several clips may share a tag.
class AudioController : public BaseMonoController {
  public:
    engine::Ref<engine::AudioSource> audioSource;
    std::vector<engine::AudioClip> audioClips;
    std::vector<std::string> audioClipTags;
    bool isMuted = false;

    void SetMute();
    // Replaces whatever the source was playing.
    void PlayAudio(const engine::AudioClip& audioClip);
    void PlayAudioByTag(const std::string& tag);
    // A clip carrying exactly this tag, drawn uniformly; nothing when none does.
    std::optional<engine::AudioClip> ChooseAudioByTag(const std::string& tag) const;

  protected:
    void Awake() override;
};

}  // namespace Korvane::Selvo

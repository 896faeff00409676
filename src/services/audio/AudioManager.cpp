/*
 * Plays effects as one-shots on one source and music on another. Play finds the sound's entry,
 * picks a variant and sets the pitch for that shot. Music either switches at once through
 * PlayMusic or fades across in a coroutine started by PlayNextMusic; the two share
 * currentMusicIndex and the fade handle, and each ends a running fade before it touches the track.
 * GetRandomSound serves both sides, with a separate history of recent picks for each.
 */
#include "services/audio/AudioManager.h"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"

void AudioManager::Awake() {
    if (Instance && Instance.get() != this) {
        // Another scene load brought a second copy: the first one keeps playing.
        duplicate_ = true;
        gameObject()->SetActive(false);
        engine::Destroy(gameObject());
        return;
    }
    Instance = this;
    engine::DontDestroyOnLoad(gameObject());
    // Play searches only this many entries, so a list filled or extended after waking needs the
    // count set again.
    audioClipsCount = static_cast<std::int32_t>(audioClips.size());
}

void AudioManager::Start() {
    if (duplicate_) return;
    PlayMusic(0, false);
}

void AudioManager::Play(AudioClipSettings::ClipName clipName, bool randomPitch) {
    // A negative count becomes 0 and one that is too large is cut to the list's size, so the
    // search stays inside the list.
    const auto count = std::min<std::size_t>(static_cast<std::size_t>(std::max(audioClipsCount, 0)),
                                             audioClips.size());
    const AudioClipSettings* entry = nullptr;
    for (std::size_t i = 0; i < count; ++i) {
        if (audioClips[i].Name == clipName) {
            entry = &audioClips[i];
            break;
        }
    }
    if (entry == nullptr || entry->Clips.empty()) {
        spdlog::debug("no clip for sound {}", AudioClipSettings::NameOf(clipName));
        return;
    }
    // A sound with a single variant bypasses the history. Otherwise its only clip would be
    // excluded right after its first play, and the next request would find nothing to pick.
    const engine::AudioClip clip = entry->Clips.size() > 1
                                       ? GetRandomSound(entry->Clips, lastClips, soundsLockedAmount)
                                       : entry->Clips.front();
    if (!soundsAudioSource) return;
    if (randomPitch) {
        // The bounds are put in order because the distribution requires the lower one first, and
        // the index file may give them either way round.
        std::uniform_real_distribution<float> pitch(std::min(minSoundPitch, maxSoundPitch),
                                                    std::max(minSoundPitch, maxSoundPitch));
        soundsAudioSource->setPitch(pitch(random_));
    } else {
        soundsAudioSource->setPitch(1.0f);
    }
    soundsAudioSource->PlayOneShot(clip, entry->Volume);
}

engine::AudioClip AudioManager::GetRandomSound(const std::vector<engine::AudioClip>& audioList,
                                               std::vector<engine::AudioClip>& lastAudioClips,
                                               std::int32_t lockedAmount) {
    std::vector<engine::AudioClip> candidates;
    // With 2 locked, clips A, B, C, D and a history of A, B, the choice is between C and D.
    // Picking C makes the history A, B, C, which is one too long, so A is dropped and can be
    // picked next time.
    for (const engine::AudioClip& clip : audioList) {
        if (std::find(lastAudioClips.begin(), lastAudioClips.end(), clip) == lastAudioClips.end()) {
            candidates.push_back(clip);
        }
    }
    // Must come before the distribution, whose upper bound of size minus 1 would wrap round for an
    // empty list.
    if (candidates.empty()) return {};
    std::uniform_int_distribution<std::size_t> index(0, candidates.size() - 1);
    engine::AudioClip pick = candidates[index(random_)];
    lastAudioClips.push_back(pick);
    if (static_cast<std::int64_t>(lastAudioClips.size()) >
        std::max<std::int64_t>(lockedAmount, 0)) {
        lastAudioClips.erase(lastAudioClips.begin());
    }
    return pick;
}

void AudioManager::PlayMusic(std::int32_t musicIndex, bool dontInterrupt) {
    if (musicIndex < 0 || musicIndex >= static_cast<std::int32_t>(musicAudioClips.size())) {
        spdlog::warn("no music track {}", musicIndex);
        return;
    }
    if (!musicAudioSource) return;
    const engine::AudioClip& track = musicAudioClips[static_cast<std::size_t>(musicIndex)];
    if (dontInterrupt && musicAudioSource->isPlaying() && musicAudioSource->clip() == track) return;
    // A fade still under way would switch the track again after this one started.
    StopFade();
    // A raised pitch or a fade cut short may have left other values on the source.
    musicAudioSource->setPitch(1.0f);
    musicAudioSource->setVolume(1.0f);
    musicAudioSource->setClip(track);
    currentMusicIndex = musicIndex;
    musicAudioSource->Play();
}

void AudioManager::PlayNextMusic() {
    if (musicAudioClips.empty() || !musicAudioSource || !isActiveAndEnabled()) return;
    const auto last = static_cast<std::int32_t>(musicAudioClips.size()) - 1;
    // The index moves now, not when the fade reaches the new track, so a second call during the
    // fade aims one track further. With 5 tracks, a call at index 4 gives 5, which is set back to
    // 4 with a pitch rise.
    currentMusicIndex += 1;
    bool pitchRise = false;
    if (currentMusicIndex > last) {
        currentMusicIndex = last;
        pitchRise = true;
    }
    StopFade();
    fadeRoutine_ = StartCoroutine(CrossFadeMusic(currentMusicIndex, pitchRise));
}

float AudioManager::FadeVolume(float from, float to, float elapsed) const {
    // Clamped because the last frame usually overshoots the fade time; a fade time of 0 counts as
    // finished and avoids the division. From 0.6 to 0 over 1 second, 0.25 seconds in gives 0.45.
    const float t = musicFadeTime > 0.0f ? std::clamp(elapsed / musicFadeTime, 0.0f, 1.0f) : 1.0f;
    return from + (to - from) * t;
}

engine::Routine AudioManager::CrossFadeMusic(std::int32_t musicIndex, bool pitchRise) {
    // Fades out from wherever the volume stands (1 unless a fade was cut short).
    const float startVolume = musicAudioSource ? musicAudioSource->volume() : 1.0f;
    float elapsed = 0.0f;
    while (elapsed < musicFadeTime) {
        elapsed += engine::Time::deltaTime();
        if (musicAudioSource) musicAudioSource->setVolume(FadeVolume(startVolume, 0.0f, elapsed));
        co_await engine::NextFrame{};
    }
    // The source is tested again after each wait, as it may have gone in the meantime.
    if (musicAudioSource) {
        musicAudioSource->setVolume(0.0f);
        musicAudioSource->setClip(musicAudioClips[static_cast<std::size_t>(musicIndex)]);
        // Added to the current pitch, so completed repeats of the last track climb from 1 to 1.1
        // and then 1.2, until PlayMusic sets it back to 1.
        if (pitchRise) musicAudioSource->setPitch(musicAudioSource->pitch() + 0.1f);
        musicAudioSource->Play();
    }
    elapsed = 0.0f;
    while (elapsed < musicFadeTime) {
        elapsed += engine::Time::deltaTime();
        if (musicAudioSource) musicAudioSource->setVolume(FadeVolume(0.0f, 1.0f, elapsed));
        co_await engine::NextFrame{};
    }
    if (musicAudioSource) musicAudioSource->setVolume(1.0f);
}

void AudioManager::StopFade() {
    if (fadeRoutine_.IsRunning()) StopCoroutine(fadeRoutine_);
    fadeRoutine_ = {};
}

void AudioManager::PauseMusic(bool pause) {
    if (!musicAudioSource) return;
    if (pause) {
        // Left running, a fade would start the next track after the stop.
        StopFade();
        musicAudioSource->Stop();
    } else {
        musicAudioSource->Play();
    }
}

engine::Routine AudioManager::LoopRandomMusics() {
    for (;;) {
        // Leaves currentMusicIndex alone, so PlayNextMusic still counts from the last track chosen
        // by number. StopFade knows only the cross-fade: whoever starts this loop must keep its
        // coroutine to end it.
        const engine::AudioClip track =
            GetRandomSound(musicAudioClips, musicLastClips, musicLockedAmount);
        if (musicAudioSource) {
            musicAudioSource->setClip(track);
            musicAudioSource->Play();
        }
        if (track.length > 0.0f) {
            co_await engine::WaitForSecondsRealtime(track.length);
        } else {
            // Length unknown: wait for the track to end instead of cycling each frame.
            co_await engine::WaitWhile(
                [this] { return musicAudioSource && musicAudioSource->isPlaying(); });
        }
    }
}

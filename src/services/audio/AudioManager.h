#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "engine/AudioClip.h"
#include "engine/AudioSource.h"
#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "services/audio/AudioClipSettings.h"

// The game's one player of effects and music. An effect is asked for by its
// ClipName and may vary (a random variant, a random pitch); a track is asked
// for by its number, and the next one comes in with a cross-fade. The first
// one to wake becomes Instance and survives every scene load for the rest of
// the run; a later copy deactivates and destroys its own object. Main thread
// only.
class AudioManager : public engine::Behaviour {
  public:
    // The live audio manager, or none before the first one woke.
    static inline engine::Ref<AudioManager> Instance;

    // Sounds.
    engine::Ref<engine::AudioSource> soundsAudioSource;  // every effect is a one-shot here
    std::int32_t soundsLockedAmount = 2;  // recent variant picks excluded from the next
    float minSoundPitch = 0.9f;
    float maxSoundPitch = 1.1f;
    std::vector<AudioClipSettings> audioClips;
    std::vector<engine::AudioClip> lastClips;  // oldest first, shared by all sounds
    std::int32_t audioClipsCount = 0;          // size of audioClips when this woke

    // Music.
    engine::Ref<engine::AudioSource> musicAudioSource;
    std::int32_t musicLockedAmount = 1;              // recent tracks excluded by the random loop
    float musicFadeTime = 1.0f;                      // seconds of each half of a cross-fade
    std::vector<engine::AudioClip> musicAudioClips;  // 0 menu, 1 battle, then Survival waves
    std::vector<engine::AudioClip> musicLastClips;
    std::int32_t currentMusicIndex = 0;

    // Plays the named sound as a one-shot at its entry's volume; with
    // randomPitch the sounds source takes a pitch drawn from
    // [minSoundPitch, maxSoundPitch], else 1. Nothing plays for a name without
    // an entry or when every variant is among the recent picks.
    void Play(AudioClipSettings::ClipName clipName, bool randomPitch = false);

    // Plays a track from its start at pitch 1 and full volume. With
    // dontInterrupt, a track already playing at that index is left alone.
    // Ends a cross-fade under way.
    void PlayMusic(std::int32_t musicIndex, bool dontInterrupt);
    // Cross-fades (scaled time) to the next track; past the last track the last
    // one starts again 0.1 higher in pitch.
    void PlayNextMusic();
    // true stops the music (and any cross-fade); false plays the current clip
    // again from its start.
    void PauseMusic(bool pause);

    // A uniform pick among the clips of audioList that are not in
    // lastAudioClips, appended there (which keeps at most lockedAmount, dropping
    // the oldest); an invalid clip (none) when every clip is excluded.
    engine::AudioClip GetRandomSound(const std::vector<engine::AudioClip>& audioList,
                                     std::vector<engine::AudioClip>& lastAudioClips,
                                     std::int32_t lockedAmount);

    // Endless: a random track (never the last musicLockedAmount ones), then
    // another once it has played for its length in real time. Start it with
    // StartCoroutine(LoopRandomMusics()).
    engine::Routine LoopRandomMusics();

    // The cross-fade under way, if any.
    bool IsFadingMusic() const { return fadeRoutine_.IsRunning(); }
    // Reseeds this manager's own generator (variant picks and pitches), so a
    // test sees a repeatable sequence. Seeded from the clock otherwise.
    void SeedRandom(std::uint32_t seed) { random_.seed(seed); }

  protected:
    void Awake() override;
    void Start() override;

  private:
    engine::Routine CrossFadeMusic(std::int32_t musicIndex, bool pitchRise);
    float FadeVolume(float from, float to, float elapsed) const;
    void StopFade();

    std::mt19937 random_{std::random_device{}()};
    engine::Coroutine fadeRoutine_;
    bool duplicate_ = false;
};

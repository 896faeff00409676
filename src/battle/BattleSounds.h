#pragma once

#include <cstdint>
#include <memory>

#include "services/audio/AudioClipSettings.h"

namespace Korvane::Cryptsum {

// The battle's sound effects are the audio manager's own names.
using BattleClip = AudioClipSettings::ClipName;

// The battle's one door to sound, music and vibration. Every battle class calls
// these; by default they go to AudioManager::Instance and
// HapticFeedbackManager::Instance when those are alive (a battle without them,
// as in tests and the designer's bot, stays silent). A test may install its own
// backend. Every call is also counted. Process-wide, main thread only.
class BattleSounds {
  public:
    class Backend {
      public:
        virtual ~Backend() = default;
        virtual void Play(BattleClip clip, bool randomPitch) = 0;
        virtual void PlayMusic(int musicIndex, bool dontInterrupt) = 0;
        virtual void PlayNextMusic() = 0;
        virtual void PauseMusic(bool pause) = 0;
        virtual void LightVibration() = 0;
        virtual void DefaultVibration() = 0;
    };

    // What was asked for since the last ResetCounts (kept with or without a backend).
    struct Counts {
        int plays[AudioClipSettings::AllClipNames.size()] = {};
        int musicStarts = 0;
        int nextMusic = 0;
        int musicPauses = 0;
        int lightVibrations = 0;
        int defaultVibrations = 0;
    };

    // nullptr restores the managers' backend.
    static void SetBackend(std::shared_ptr<Backend> backend);

    static void Play(BattleClip clip, bool randomPitch = false);
    static void PlayMusic(int musicIndex, bool dontInterrupt);
    static void PlayNextMusic();
    static void PauseMusic(bool pause);
    static void LightVibration();
    static void DefaultVibration();

    static const Counts& counts();
    static void ResetCounts();
};

}  // namespace Korvane::Cryptsum

#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/AudioClip.h"

// One named sound of the game: its one-shot volume and the variants it may
// play. A plain record, configured in the audio manager's list.
class AudioClipSettings {
  public:
    // The game's sound effects, stored and compared by number: the values
    // count up from 0 in the order written here and must not be reordered.
    enum class ClipName : std::int32_t {
        Damage = 0,
        RightAnswer,
        WrongAnswer,
        KeyboardFeedback,
        DoorOpening,
        MonsterDeath,
        TouchMonster,
        WinLevelCelebration,
        MonsterSumDeathScream,
        MonsterSubtractionDeathScream,
        MonsterMultiplicationDeathScream,
        MonsterDivisionDeathScream,
        MonsterExponentialDeathScream,
    };

    // Every name, in value order.
    static constexpr std::array<ClipName, 13> AllClipNames{
        ClipName::Damage,
        ClipName::RightAnswer,
        ClipName::WrongAnswer,
        ClipName::KeyboardFeedback,
        ClipName::DoorOpening,
        ClipName::MonsterDeath,
        ClipName::TouchMonster,
        ClipName::WinLevelCelebration,
        ClipName::MonsterSumDeathScream,
        ClipName::MonsterSubtractionDeathScream,
        ClipName::MonsterMultiplicationDeathScream,
        ClipName::MonsterDivisionDeathScream,
        ClipName::MonsterExponentialDeathScream,
    };

    // The member's name as written above ("Damage", "RightAnswer", ...).
    static std::string_view NameOf(ClipName name);
    // The member with that name, if any.
    static std::optional<ClipName> ParseClipName(std::string_view text);

    ClipName Name = ClipName::Damage;
    // Volume scale of each one-shot of this sound (0..1).
    float Volume = 1.0f;
    // The variants of this sound.
    std::vector<engine::AudioClip> Clips;
};

/*
 * Translates between sound names and their numbers through one table indexed by enum value.
 */
#include "services/audio/AudioClipSettings.h"

namespace {

// Pins two values, so inserting a name before either of them stops the build.
static_assert(static_cast<int>(AudioClipSettings::ClipName::WinLevelCelebration) == 7 &&
                  static_cast<int>(AudioClipSettings::ClipName::MonsterExponentialDeathScream) ==
                      12,
              "sound names are stored by number");

// Must follow the enum's order, since position is the only link between them.
constexpr std::array<std::string_view, 13> kNames{
    "Damage",
    "RightAnswer",
    "WrongAnswer",
    "KeyboardFeedback",
    "DoorOpening",
    "MonsterDeath",
    "TouchMonster",
    "WinLevelCelebration",
    "MonsterSumDeathScream",
    "MonsterSubtractionDeathScream",
    "MonsterMultiplicationDeathScream",
    "MonsterDivisionDeathScream",
    "MonsterExponentialDeathScream",
};

}  // namespace

std::string_view AudioClipSettings::NameOf(ClipName name) {
    // A negative value wraps to a huge index and so gets the empty name too.
    const auto index = static_cast<std::size_t>(name);
    return index < kNames.size() ? kNames[index] : std::string_view{};
}

std::optional<AudioClipSettings::ClipName> AudioClipSettings::ParseClipName(std::string_view text) {
    for (ClipName name : AllClipNames) {
        if (NameOf(name) == text) return name;
    }
    return std::nullopt;
}

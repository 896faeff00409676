/*
 * Builds a player name from two word lists and a random number, each drawn independently through
 * Secrets::RandomBelow.
 */
#include "server/tasks/NameGenerator.h"

#include <array>
#include <string_view>

#include <fmt/format.h>

#include "server/security/Secrets.h"

namespace Korvane::Cryptsum::Server {

namespace {

// The size must match the list: with fewer words, the rest would be empty strings that Generate
// could pick.
constexpr std::array<std::string_view, 20> kAdjectives = {
    "Brave", "Swift", "Clever", "Quiet", "Lucky", "Bold",  "Calm", "Eager",  "Fierce", "Gentle",
    "Happy", "Keen",  "Mighty", "Noble", "Quick", "Sharp", "Sly",  "Steady", "Wise",   "Witty"};
constexpr std::array<std::string_view, 20> kCreatures = {
    "Goblin",  "Dragon",   "Golem",   "Wraith",  "Troll", "Imp",      "Ogre",
    "Sprite",  "Hydra",    "Wyvern",  "Kobold",  "Ghoul", "Basilisk", "Gremlin",
    "Specter", "Minotaur", "Phoenix", "Griffin", "Yeti",  "Djinn"};

}  // namespace

std::string NameGenerator::Generate() {
    std::string_view adjective = kAdjectives[Secrets::RandomBelow(kAdjectives.size())];
    std::string_view creature = kCreatures[Secrets::RandomBelow(kCreatures.size())];
    // Padded to four digits, so 42 becomes "0042"; the longest possible name has 18 characters.
    return fmt::format("{}{}{:04}", adjective, creature, Secrets::RandomBelow(10000));
}

}  // namespace Korvane::Cryptsum::Server

/*
 * Returns the stored id when it is well formed, and otherwise draws, stores and returns a new one,
 * so a missing or damaged preference is replaced on the next request.
 */
#include "services/ads/InstallId.h"

#include <random>

#include "framework/core/PlayerController.h"

using Korvane::Selvo::PlayerController;

bool InstallId::IsWellFormed(const std::string& id) {
    if (id.size() != 32) return false;
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::string InstallId::Get() {
    std::string id = PlayerController::GetPref(kPreferenceKey);
    if (IsWellFormed(id)) return id;
    // The system's entropy source: the id must not repeat between installations.
    std::random_device entropy;
    static constexpr char kDigits[] = "0123456789abcdef";
    id.clear();
    while (id.size() < 32) {
        unsigned word = entropy();
        // Takes eight digits from a word, lowest four bits first: 0x00001A2B gives "b2a10000".
        // Four words fill the id.
        for (int i = 0; i < 8 && id.size() < 32; ++i, word >>= 4) id += kDigits[word & 0xF];
    }
    PlayerController::Set(kPreferenceKey, id);
    return id;
}

// The local save's level statistics on arbitrary text: no crash, every status
// lands under its own level id, and what is read survives a write and a read
// unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "records/LocationStatus.h"

using Korvane::Cryptsum::LocationStatus;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const LocationStatus::StatusMap first = LocationStatus::Read(text);
    for (const auto& [id, status] : first) {
        if (status.SurvivalId != id) std::abort();
    }
    const std::string written = LocationStatus::Write(first);
    std::size_t skipped = 0;
    const LocationStatus::StatusMap second = LocationStatus::Read(written, &skipped);
    if (skipped != 0 || second.size() != first.size()) std::abort();
    if (LocationStatus::Write(second) != written) std::abort();
    return 0;
}

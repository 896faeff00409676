/*
 * Decides what enters the stored outbox and what has to leave it. KeepRecord and KeepLog build an
 * entry and pass it to Add, which stamps the time, makes room under the bound and stores it. The
 * remaining calls go straight to the store of PlayerController, so no state is kept here except
 * the bound.
 */
#include "records/RecordOutbox.h"

#include <charconv>
#include <chrono>
#include <optional>

#include <spdlog/spdlog.h>

#include "framework/core/PlayerController.h"

namespace Korvane::Cryptsum {

namespace {

using Korvane::Selvo::PlayerController;

// Reads the whole text as a decimal number. An empty text, trailing characters as in "12x" or a
// value too large for 64 bits give no value.
std::optional<std::int64_t> ValueOf(const std::string& text) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

std::int64_t Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

void RecordOutbox::KeepRecord(const std::string& name, std::int64_t value) {
    engine::OutboxStore& outbox = PlayerController::Outbox();
    for (const engine::OutboxEntry& waiting : outbox.Entries()) {
        if (waiting.kind != kRecord || waiting.name != name) continue;
        const auto waitingValue = ValueOf(waiting.value);
        // With 500 waiting, a new 500 or 450 is let go, while 620 takes its place. A waiting entry
        // whose value cannot be read is replaced as well.
        if (waitingValue && *waitingValue >= value) {
            spdlog::info("outbox: record {} {} not kept, {} already waits", name, value,
                         *waitingValue);
            return;
        }
        // Removed before Add counts the entries, so a replacement does not push out a run log to
        // make room for itself.
        outbox.Remove(waiting.id);
    }
    engine::OutboxEntry entry;
    entry.kind = kRecord;
    entry.name = name;
    entry.value = std::to_string(value);
    Add(std::move(entry));
}

void RecordOutbox::KeepLog(const std::string& name, const std::string& value,
                           const nlohmann::ordered_json& data) {
    engine::OutboxEntry entry;
    entry.kind = kLog;
    entry.name = name;
    entry.value = value;
    // Data that is not an object is stored as an empty object, so the stored text is valid JSON
    // for an object either way.
    entry.data = data.is_object() ? data.dump() : "{}";
    Add(std::move(entry));
}

void RecordOutbox::Add(engine::OutboxEntry entry) {
    engine::OutboxStore& outbox = PlayerController::Outbox();
    entry.time = Now();
    // The count includes the entry about to come: with a bound of 1000, 1000 waiting entries mean
    // one has to go, and 1003 mean four.
    if (outbox.Count() >= bound) {
        // Oldest run logs first; the new entry may be the one that goes.
        std::size_t over = outbox.Count() + 1 - bound;
        for (const engine::OutboxEntry& old : outbox.Entries()) {
            if (over == 0) break;
            if (old.kind == kRecord) continue;
            outbox.Remove(old.id);
            --over;
            spdlog::warn("outbox full ({} entries): dropped the run log {} of {}", bound, old.name,
                         old.time);
        }
        // Something is still over after the loop, so no older run log was left to remove. A new
        // run log is then given up itself, while a new record goes in above the bound.
        if (over > 0 && entry.kind != kRecord) {
            spdlog::warn("outbox full ({} entries) of records: dropped the run log {}", bound,
                         entry.name);
            return;
        }
        if (over > 0)
            spdlog::warn(
                "outbox holds {} entries, more than its bound of {}: records are never "
                "dropped",
                outbox.Count() + 1, bound);
    }
    outbox.Add(entry);
    spdlog::info("outbox: {} {} kept until the server takes it ({} waiting)", entry.kind,
                 entry.name, outbox.Count());
}

bool RecordOutbox::IsEmpty() {
    return PlayerController::Outbox().Count() == 0;
}

std::size_t RecordOutbox::Count() {
    return PlayerController::Outbox().Count();
}

std::vector<engine::OutboxEntry> RecordOutbox::Entries() {
    return PlayerController::Outbox().Entries();
}

void RecordOutbox::Remove(std::int64_t id) {
    PlayerController::Outbox().Remove(id);
}

void RecordOutbox::Clear() {
    PlayerController::Outbox().Clear();
}

}  // namespace Korvane::Cryptsum

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/PreferenceStore.h"

namespace Korvane::Cryptsum {

// The profile's rules for what waits in the outbox of the preference store (a
// record or run log that got no answer from the server) until it can be sent
// again. Records and run logs keep their name, value and data as first sent;
// the bound is kept by dropping the oldest run logs, never a record. A record
// waiting under a name replaces an older one of the same name only when its
// value is higher: the server keeps the higher value anyway, and so there is at
// most one record per board waiting. Class-wide, on the installed store.
class RecordOutbox {
  public:
    static constexpr const char* kRecord = "record";
    static constexpr const char* kLog = "log";
    static constexpr std::size_t kDefaultBound = 1000;

    // Most entries kept; records beyond it are kept all the same.
    static inline std::size_t bound = kDefaultBound;

    // A record log (AppRecord) under the board name with its value.
    static void KeepRecord(const std::string& name, std::int64_t value);
    // A run log (AppLog) with its value and its extra data (the object sent as
    // the form's Data[...] fields).
    static void KeepLog(const std::string& name, const std::string& value,
                        const nlohmann::ordered_json& data);

    static bool IsEmpty();
    static std::size_t Count();
    static std::vector<engine::OutboxEntry> Entries();
    static void Remove(std::int64_t id);
    static void Clear();

  private:
    static void Add(engine::OutboxEntry entry);
};

}  // namespace Korvane::Cryptsum

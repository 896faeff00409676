#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace Korvane::Selvo {

// The mapped properties of a JSON record, in declaration order: each record class
// lists its members once (name and reference) and the mapping reads and writes them
// through this list. Members of a type the mapping does not convert (maps, records,
// lists of other elements) are only cleared when their JSON member is present.
class PropertyList {
  public:
    // Clears a property of an unconverted type.
    struct Other {
        std::function<void()> clear;
    };
    using Ref = std::variant<std::string*, std::int32_t*, float*, bool*, std::vector<std::int32_t>*,
                             std::vector<float>*, std::vector<std::string>*,
                             std::optional<nlohmann::ordered_json>*, Other>;
    struct Entry {
        std::string name;
        Ref ref;
    };

    PropertyList& operator()(std::string_view name, std::string& value) {
        return Add(name, &value);
    }
    PropertyList& operator()(std::string_view name, std::int32_t& value) {
        return Add(name, &value);
    }
    PropertyList& operator()(std::string_view name, float& value) { return Add(name, &value); }
    PropertyList& operator()(std::string_view name, bool& value) { return Add(name, &value); }
    PropertyList& operator()(std::string_view name, std::vector<std::int32_t>& value) {
        return Add(name, &value);
    }
    PropertyList& operator()(std::string_view name, std::vector<float>& value) {
        return Add(name, &value);
    }
    PropertyList& operator()(std::string_view name, std::vector<std::string>& value) {
        return Add(name, &value);
    }
    // An optional value: an integer, a text or an array node, or nothing.
    PropertyList& operator()(std::string_view name, std::optional<nlohmann::ordered_json>& value) {
        return Add(name, &value);
    }
    template <class T>
    PropertyList& operator()(std::string_view name, T& value) {
        return Add(name, Other{[&value] { value = T{}; }});
    }

    const std::vector<Entry>& Entries() const { return entries_; }

  private:
    PropertyList& Add(std::string_view name, Ref ref) {
        entries_.push_back(Entry{std::string(name), std::move(ref)});
        return *this;
    }
    std::vector<Entry> entries_;
};

}  // namespace Korvane::Selvo

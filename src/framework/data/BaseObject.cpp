/*
 * Converts between JSON objects and record fields. A record lists its fields in MapProperties as
 * typed pointers; Set and ToJsonNode each build that list afresh and pick a conversion for every
 * entry by its pointer type. The two directions are not mirror images: Set accepts numbers, texts
 * and lists, while ToJsonNode writes values as text and leaves lists and maps out.
 */
#include "framework/data/BaseObject.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include <fmt/format.h>

namespace Korvane::Selvo {

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The whole trimmed text must be consumed by strtod: " 12 " gives 12, while "12abc" and blank text
// give nothing. "1e999" overflows to infinity and is rejected as well.
std::optional<double> ParseNumber(const std::string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsSpace(text[begin])) ++begin;
    while (end > begin && IsSpace(text[end - 1])) --end;
    if (begin == end) return std::nullopt;
    const std::string trimmed = text.substr(begin, end - begin);
    char* stop = nullptr;
    errno = 0;
    const double value = std::strtod(trimmed.c_str(), &stop);
    if (stop != trimmed.c_str() + trimmed.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::int32_t TruncateToInt32(double value) {
    if (std::isnan(value)) return 0;
    // The bounds are tested before the cast because casting an out-of-range double to an integer
    // is undefined behaviour. So 3e9 gives 2147483647, and -2.7 passes both tests and becomes -2.
    if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

// Held within float's finite range, as whole numbers are held within int32: a
// larger double would become infinity, whose text form "inf" reads back as no number.
float FloatOf(const BaseObject::Json& node) {
    auto number = BaseObject::NumberOf(node);
    if (!number) return 0.0f;
    constexpr double kMax = std::numeric_limits<float>::max();
    return static_cast<float>(std::clamp(*number, -kMax, kMax));
}

bool BoolOf(const BaseObject::Json& node) {
    if (!node.is_string()) return false;
    const auto& text = node.get_ref<const std::string&>();
    // The comparison is case-sensitive, and "True" is the form ToJsonNode writes, so a written
    // flag reads back unchanged.
    return text == "Y" || text == "True" || text == "true" || text == "1";
}

template <class T, class Convert>
std::vector<T> ListOf(const BaseObject::Json& node, Convert convert) {
    std::vector<T> values;
    // An object is read like an array, by its member values without their names; any other node
    // gives an empty list. With IntOf, [1, "2", "x"] becomes 1, 2, 0.
    if (node.is_array() || node.is_object()) {
        for (const auto& element : node) values.push_back(convert(element));
    }
    return values;
}

std::optional<BaseObject::Json> OptionalOf(const BaseObject::Json& node) {
    if (node.is_number()) {
        // The zero test comes after truncation: 2.9 is kept as 2, but 0.4 becomes 0 and so counts
        // as no value.
        const std::int32_t value = BaseObject::IntOf(node);
        if (value != 0) return BaseObject::Json(value);
        return std::nullopt;
    }
    if (node.is_string() && !node.get_ref<const std::string&>().empty()) return node;
    if (node.is_array() && !node.empty()) return node;
    return std::nullopt;
}

}  // namespace

std::string BaseObject::TextOf(const Json& node) {
    // Text is taken directly because dump() would escape its special characters. The quote removal
    // below also reaches nested nodes, so {"a":1} becomes {a:1}.
    std::string text = node.is_string() ? node.get<std::string>() : node.dump();
    std::erase(text, '"');
    return text;
}

std::optional<std::string> BaseObject::MemberText(const Json& data, const char* name) {
    if (!data.is_object()) return std::nullopt;
    auto it = data.find(name);
    if (it == data.end() || it->is_null()) return std::nullopt;
    return TextOf(*it);
}

std::optional<double> BaseObject::NumberOf(const Json& node) {
    if (node.is_number()) return node.get<double>();
    if (node.is_string()) return ParseNumber(node.get_ref<const std::string&>());
    return std::nullopt;
}

std::int32_t BaseObject::IntOf(const Json& node) {
    auto number = NumberOf(node);
    return number ? TruncateToInt32(*number) : 0;
}

void BaseObject::Set(const Json& data) {
    // An empty object changes nothing, so an override that must reset its own fields has to do
    // that itself.
    if (!data.is_object() || data.empty()) return;
    PropertyList properties;
    MapProperties(properties);
    for (const auto& entry : properties.Entries()) {
        auto member = data.find(entry.name);
        // A field without a member keeps its current value, so a partial object updates only what
        // it names. A null member does count as present: a number becomes 0 and a list becomes
        // empty.
        if (member == data.end()) continue;
        const Json& node = *member;
        std::visit(
            [&node](auto&& ref) {
                using R = std::decay_t<decltype(ref)>;
                if constexpr (std::is_same_v<R, std::string*>) {
                    *ref = TextOf(node);
                } else if constexpr (std::is_same_v<R, std::int32_t*>) {
                    *ref = IntOf(node);
                } else if constexpr (std::is_same_v<R, float*>) {
                    *ref = FloatOf(node);
                } else if constexpr (std::is_same_v<R, bool*>) {
                    *ref = BoolOf(node);
                } else if constexpr (std::is_same_v<R, std::vector<std::int32_t>*>) {
                    *ref = ListOf<std::int32_t>(node, IntOf);
                } else if constexpr (std::is_same_v<R, std::vector<float>*>) {
                    *ref = ListOf<float>(node, FloatOf);
                } else if constexpr (std::is_same_v<R, std::vector<std::string>*>) {
                    *ref = ListOf<std::string>(node, TextOf);
                } else if constexpr (std::is_same_v<R, std::optional<Json>*>) {
                    *ref = OptionalOf(node);
                } else {
                    // Unconverted types are reset to their default value; an override of Set can
                    // fill them afterwards, as AppRecordData does for Data.
                    ref.clear();
                }
            },
            entry.ref);
    }
}

BaseObject::Json BaseObject::ToJsonNode() const {
    Json node = Json::object();
    PropertyList properties;
    // Listing the properties only takes their addresses; nothing is modified here.
    const_cast<BaseObject*>(this)->MapProperties(properties);
    for (const auto& entry : properties.Entries()) {
        std::visit(
            [&node, &entry](auto&& ref) {
                using R = std::decay_t<decltype(ref)>;
                if constexpr (std::is_same_v<R, std::string*>) {
                    // Empty text is left out, whereas numbers and flags are written even when they
                    // are 0 or false.
                    if (!ref->empty()) node[entry.name] = *ref;
                } else if constexpr (std::is_same_v<R, std::int32_t*>) {
                    // Numbers go out as JSON text, so 5 becomes "5"; IntOf reads that back through
                    // ParseNumber.
                    node[entry.name] = fmt::format("{}", *ref);
                } else if constexpr (std::is_same_v<R, float*>) {
                    // fmt writes the shortest text that reads back as the same float, so 0.1f
                    // gives "0.1".
                    node[entry.name] = fmt::format("{}", *ref);
                } else if constexpr (std::is_same_v<R, bool*>) {
                    node[entry.name] = *ref ? "True" : "False";
                } else if constexpr (std::is_same_v<R, std::optional<Json>*>) {
                    if (ref->has_value()) {
                        const Json& value = **ref;
                        // Text is copied as it is, since dump() would wrap it in quotes; an array
                        // such as [1,2] becomes the text "[1,2]".
                        node[entry.name] =
                            value.is_string() ? value.get<std::string>() : value.dump();
                    }
                }
                // Lists, maps and records carry no text form and are left out.
            },
            entry.ref);
    }
    return node;
}

std::string BaseObject::ToJson() const {
    // ToJsonNode is virtual, so a record that overrides it changes this text too.
    return ToJsonNode().dump();
}

}  // namespace Korvane::Selvo

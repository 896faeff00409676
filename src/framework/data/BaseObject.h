#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "framework/data/PropertyList.h"

namespace Korvane::Selvo {

// Base of every JSON-mapped record: fills the record's properties from the members of
// a JSON object with the same names and writes them back out as one. Values that do not
// fit a property's type fall back quietly (0, false, empty); nothing throws.
class BaseObject {
  public:
    using Json = nlohmann::ordered_json;

    virtual ~BaseObject() = default;

    // One member per property that has a value, each holding the value's text form.
    virtual Json ToJsonNode() const;
    // ToJsonNode() in compact JSON text.
    virtual std::string ToJson() const;
    // Copies every member that names a property; does nothing for a non-object or an
    // empty object.
    virtual void Set(const Json& data);

    // A member's JSON text with every double-quote removed (a text gives its characters,
    // null gives "null").
    static std::string TextOf(const Json& node);
    // A number, or a text holding a whole-text number; nothing otherwise.
    static std::optional<double> NumberOf(const Json& node);
    // NumberOf truncated toward zero and held within int32; 0 when it is no number.
    static std::int32_t IntOf(const Json& node);
    // TextOf the member `name` of an object; nothing when data is no object, has
    // no such member or holds null there (null is "no value", never the text "null").
    static std::optional<std::string> MemberText(const Json& data, const char* name);

  protected:
    // Lists the record's mapped properties in declaration order.
    virtual void MapProperties(PropertyList& properties) = 0;
};

}  // namespace Korvane::Selvo

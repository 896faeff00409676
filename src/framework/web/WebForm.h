#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Korvane::Selvo {

// The form fields of one request, in the order they were added, and their
// URL-encoded form body. Copies are independent, so a request's own fields
// never reach the base fields they were copied from.
class WebForm {
  public:
    using Field = std::pair<std::string, std::string>;

    void AddField(std::string name, std::string value) {
        fields_.emplace_back(std::move(name), std::move(value));
    }
    const std::vector<Field>& fields() const { return fields_; }
    bool empty() const { return fields_.empty(); }
    // The value of the first field of that name, or "" when there is none.
    std::string Get(std::string_view name) const;

    // "name=value&name=value" with names and values percent-encoded.
    std::string Encode() const;
    // Percent-encodes everything except letters, digits, '-', '_', '.' and '~'.
    static std::string Escape(std::string_view text);
    // The inverse of Escape ('+' is read as a space, as form bodies write it).
    static std::string Unescape(std::string_view text);
    // Reads a "name=value&..." body or query back into fields.
    static WebForm Parse(std::string_view encoded);

  private:
    std::vector<Field> fields_;
};

}  // namespace Korvane::Selvo

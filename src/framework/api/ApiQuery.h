#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Korvane::Selvo {

// Builds the query of one server task: "&task=Name" followed by "&Param=value"
// pairs in the order added, every value percent-encoded (letters, digits, '-',
// '_', '.' and '~' pass unchanged), so a typed name or code always travels as
// one value.
class ApiQuery {
  public:
    explicit ApiQuery(std::string_view task);

    ApiQuery& Add(std::string_view name, std::string_view value);
    ApiQuery& Add(std::string_view name, const char* value) {
        return Add(name, std::string_view(value));
    }
    ApiQuery& Add(std::string_view name, std::int64_t value);
    ApiQuery& Add(std::string_view name, int value) {
        return Add(name, static_cast<std::int64_t>(value));
    }
    // "&Data[key]=value", the key and the value encoded.
    ApiQuery& AddData(std::string_view key, std::string_view value);
    // A fragment appended as it is (already a query).
    ApiQuery& Append(std::string_view fragment);

    const std::string& str() const { return query_; }
    operator const std::string&() const { return query_; }

  private:
    std::string query_;
};

}  // namespace Korvane::Selvo

/*
 * Assembles a task's query text piece by piece; the adding methods return the object itself, so
 * calls can be chained.
 */
#include "framework/api/ApiQuery.h"

#include "framework/web/WebForm.h"

namespace Korvane::Selvo {

ApiQuery::ApiQuery(std::string_view task) : query_("&task=") {
    query_ += WebForm::Escape(task);
}

ApiQuery& ApiQuery::Add(std::string_view name, std::string_view value) {
    // The name is added unescaped, so it must already be fit for a query.
    query_ += '&';
    query_ += name;
    query_ += '=';
    query_ += WebForm::Escape(value);
    return *this;
}

ApiQuery& ApiQuery::Add(std::string_view name, std::int64_t value) {
    // The temporary string lives until the whole call has returned, so the view stays valid.
    return Add(name, std::string_view(std::to_string(value)));
}

ApiQuery& ApiQuery::AddData(std::string_view key, std::string_view value) {
    query_ += "&Data[";
    query_ += WebForm::Escape(key);
    query_ += "]=";
    query_ += WebForm::Escape(value);
    return *this;
}

ApiQuery& ApiQuery::Append(std::string_view fragment) {
    query_ += fragment;
    return *this;
}

}  // namespace Korvane::Selvo

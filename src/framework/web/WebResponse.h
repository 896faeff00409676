#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

namespace Korvane::Selvo {

// The unpacked answer of one server exchange: the envelope's flag and texts,
// its data, and the whole envelope. `text` and `result` are for callers; the web
// layer leaves them empty.
class WebResponse {
  public:
    std::string message;
    bool isSuccess = false;
    std::string error;
    nlohmann::ordered_json json;          // the answer's data; null when there is none
    nlohmann::ordered_json jsonResponse;  // the whole envelope
    std::vector<std::uint8_t> data;
    std::shared_ptr<pugi::xml_document> xml;
    std::string text;
    std::any result;

    // True when the envelope carried data.
    bool HasData() const { return !json.is_null(); }
};

}  // namespace Korvane::Selvo

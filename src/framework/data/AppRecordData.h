#pragma once

#include <cstdint>
#include <string>

#include "framework/data/BaseObject.h"
#include "framework/util/OrderedMap.h"

namespace Korvane::Selvo {

// One record row as the server's record store keeps it, with its extra data.
class AppRecordData : public BaseObject {
  public:
    std::int32_t Id = 0;
    std::int32_t AppUserId = 0;
    std::int32_t AppId = 0;
    std::int32_t Time = 0;
    std::int32_t TimeUpdated = 0;
    std::string Name;
    std::string Value;
    std::string Username;
    std::string Country;
    OrderedMap<std::string, std::string> Data;

    // The generic mapping, then Data rebuilt from the "Data" object's members.
    void Set(const Json& data) override;

  protected:
    void MapProperties(PropertyList& properties) override;
};

}  // namespace Korvane::Selvo

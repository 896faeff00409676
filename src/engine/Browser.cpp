/*
 * Holds the current browser in a DeviceSlot whose fallback, NoBrowser, answers false to each Open,
 * so callers can tell nothing was opened.
 */
#include "engine/Browser.h"

#include "engine/DeviceSlot.h"

namespace engine {

namespace {

class NoBrowser final : public Browser {
  public:
    bool Open(const std::string&) override { return false; }
};

}  // namespace

Browser& Browser::Current() {
    return DeviceSlot<Browser, NoBrowser>::Current();
}

void Browser::SetCurrent(std::shared_ptr<Browser> browser) {
    DeviceSlot<Browser, NoBrowser>::SetCurrent(std::move(browser));
}

}  // namespace engine

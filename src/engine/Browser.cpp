#include "engine/Browser.h"

namespace engine {

namespace {

class NoBrowser final : public Browser {
  public:
    bool Open(const std::string&) override { return false; }
};

std::shared_ptr<Browser>& Slot() {
    static std::shared_ptr<Browser> browser = std::make_shared<NoBrowser>();
    return browser;
}

}  // namespace

Browser& Browser::Current() {
    return *Slot();
}

void Browser::SetCurrent(std::shared_ptr<Browser> browser) {
    Slot() = browser ? std::move(browser) : std::make_shared<NoBrowser>();
}

}  // namespace engine

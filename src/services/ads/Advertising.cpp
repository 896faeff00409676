/*
 * Holds the current advertising provider in a device slot whose fallback is the do-nothing
 * provider defined here. The fallback logs its Init but does not raise OnInitSuccess, so a manager
 * waiting for that event never gets as far as creating an advert.
 */
#include "services/ads/Advertising.h"

#include <spdlog/spdlog.h>

#include "engine/DeviceSlot.h"

namespace {

class NoAdvertising final : public Advertising {
  public:
    void Init(const std::string&, const std::string&) override {
        spdlog::info("adverts are off: the advertising provider is not started");
    }
    std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string&) override {
        return nullptr;
    }
    void SetPause(bool) override {}
};

}  // namespace

Advertising& Advertising::Current() {
    return engine::DeviceSlot<Advertising, NoAdvertising>::Current();
}

void Advertising::SetCurrent(std::shared_ptr<Advertising> advertising) {
    engine::DeviceSlot<Advertising, NoAdvertising>::SetCurrent(std::move(advertising));
}

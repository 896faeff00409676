/*
 * Keeps the current share sheet in a DeviceSlot, with NoShareSheet as the fallback type.
 */
#include "engine/ShareSheet.h"

#include "engine/DeviceSlot.h"

namespace engine {

namespace {

class NoShareSheet final : public ShareSheet {
  public:
    bool IsSupported() const override { return false; }
    // Answers before returning, so a caller waiting on the result is not left hanging. Calling an
    // empty std::function would throw, hence the test.
    void Share(const std::vector<std::string>&, std::function<void(bool)> done) override {
        if (done) done(false);
    }
};

}  // namespace

ShareSheet& ShareSheet::Current() {
    return DeviceSlot<ShareSheet, NoShareSheet>::Current();
}

void ShareSheet::SetCurrent(std::shared_ptr<ShareSheet> sheet) {
    DeviceSlot<ShareSheet, NoShareSheet>::SetCurrent(std::move(sheet));
}

}  // namespace engine

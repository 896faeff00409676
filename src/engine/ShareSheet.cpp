#include "engine/ShareSheet.h"

namespace engine {

namespace {

class NoShareSheet final : public ShareSheet {
  public:
    bool IsSupported() const override { return false; }
    void Share(const std::vector<std::string>&, std::function<void(bool)> done) override {
        if (done) done(false);
    }
};

std::shared_ptr<ShareSheet>& Slot() {
    static std::shared_ptr<ShareSheet> sheet = std::make_shared<NoShareSheet>();
    return sheet;
}

}  // namespace

ShareSheet& ShareSheet::Current() {
    return *Slot();
}

void ShareSheet::SetCurrent(std::shared_ptr<ShareSheet> sheet) {
    Slot() = sheet ? std::move(sheet) : std::make_shared<NoShareSheet>();
}

}  // namespace engine

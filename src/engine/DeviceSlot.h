#pragma once

#include <memory>
#include <utility>

namespace engine {

// The one current implementation of a device service (audio output, vibration,
// browser, share sheet): there is always one, the fallback until the platform
// installs its own, and installing none puts the fallback back. One slot per
// service type for the whole process.
template <class Service, class Fallback>
class DeviceSlot {
  public:
    static Service& Current() { return *Slot(); }
    static void SetCurrent(std::shared_ptr<Service> service) {
        Slot() = service ? std::move(service) : std::make_shared<Fallback>();
    }

  private:
    static std::shared_ptr<Service>& Slot() {
        static std::shared_ptr<Service> service = std::make_shared<Fallback>();
        return service;
    }
};

}  // namespace engine

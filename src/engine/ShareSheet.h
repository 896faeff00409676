#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// The platform's way to hand texts to other applications (a phone's share
// sheet; the clipboard on a desktop). There is always a current one; until the
// platform installs its own it is unsupported.
class ShareSheet {
  public:
    virtual ~ShareSheet() = default;
    virtual bool IsSupported() const = 0;
    // Shares the texts; `done` is called once, with true when they were shared.
    virtual void Share(const std::vector<std::string>& texts, std::function<void(bool)> done) = 0;
    // What the game should tell the player once a share succeeded, where the
    // platform shows nothing of its own (empty where it does).
    virtual std::string Confirmation() const { return {}; }

    static ShareSheet& Current();
    // nullptr restores the unsupported one.
    static void SetCurrent(std::shared_ptr<ShareSheet> sheet);
};

}  // namespace engine

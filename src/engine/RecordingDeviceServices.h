#pragma once

#include <string>
#include <vector>

#include "engine/Browser.h"
#include "engine/ShareSheet.h"

namespace engine {

// A browser that remembers every address it was asked to open, for tests.
class RecordingBrowser final : public Browser {
  public:
    bool Open(const std::string& url) override {
        opened.push_back(url);
        return true;
    }
    std::vector<std::string> opened;
};

// A share sheet that remembers what it was given and answers as told, for tests.
class RecordingShareSheet final : public ShareSheet {
  public:
    bool IsSupported() const override { return supported; }
    void Share(const std::vector<std::string>& texts, std::function<void(bool)> done) override {
        shared.push_back(texts);
        if (done) done(succeeds);
    }
    std::string Confirmation() const override { return confirmation; }

    bool supported = true;
    bool succeeds = true;
    std::string confirmation;
    std::vector<std::vector<std::string>> shared;
};

}  // namespace engine

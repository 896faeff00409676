#pragma once

// An advertising provider for tests: it writes down every call in order, creates
// adverts whose readiness the test sets, and lets the test raise any of their
// notifications as a real provider would, on the main loop.

#include <memory>
#include <string>
#include <vector>

#include "services/ads/Advertising.h"

class ScriptedInterstitial final : public InterstitialAd {
  public:
    ScriptedInterstitial(std::vector<std::string>& calls, std::string unit)
        : calls_(calls), unit_(std::move(unit)) {}

    void LoadAd() override { calls_.push_back("load " + unit_); }
    bool IsAdReady() const override { return ready; }
    void ShowAd() override {
        calls_.push_back("show");
        ready = false;
    }
    void DestroyAd() override { calls_.push_back("destroy"); }

    // Handlers listening to each of the seven notifications.
    size_t Listeners() const {
        return OnAdLoaded.size() + OnAdLoadFailed.size() + OnAdDisplayed.size() +
               OnAdDisplayFailed.size() + OnAdClicked.size() + OnAdClosed.size() +
               OnAdInfoChanged.size();
    }
    AdInfo Info() const { return {unit_, "interstitial", "scripted", "c1"}; }

    bool ready = false;

  private:
    std::vector<std::string>& calls_;
    std::string unit_;
};

class ScriptedAdvertising final : public Advertising {
  public:
    void Init(const std::string& appKey, const std::string& userId) override {
        calls.push_back("init " + appKey);
        userIds.push_back(userId);
        if (succeeds) OnInitSuccess.Invoke();
    }
    std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) override {
        calls.push_back("create " + adUnitId);
        last = std::make_shared<ScriptedInterstitial>(calls, adUnitId);
        last->ready = readyOnCreate;
        return last;
    }
    void SetPause(bool paused) override { calls.push_back(paused ? "pause" : "resume"); }

    bool succeeds = true;       // Init reports success at once
    bool readyOnCreate = true;  // adverts are ready as soon as they exist
    std::vector<std::string> calls;
    std::vector<std::string> userIds;
    std::shared_ptr<ScriptedInterstitial> last;
};

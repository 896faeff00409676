#pragma once

#include <memory>
#include <string>

#include "engine/Event.h"

// What an advertising provider says of the advert it served or tried to.
struct AdInfo {
    std::string adUnitId;
    std::string adFormat = "interstitial";
    std::string network;     // who served it
    std::string creativeId;  // which advert it was
};

// Why an advert did not load or show.
struct AdError {
    int code = 0;
    std::string message;
};

// One full-screen advert of an ad unit. It is loaded, asked whether it is ready,
// shown (once per load) and destroyed; what happens to it comes back through its
// seven notifications, always on the main loop.
class InterstitialAd {
  public:
    virtual ~InterstitialAd() = default;

    engine::Event<const AdInfo&> OnAdLoaded;
    engine::Event<const AdError&> OnAdLoadFailed;
    engine::Event<const AdInfo&> OnAdDisplayed;
    engine::Event<const AdError&, const AdInfo&> OnAdDisplayFailed;
    engine::Event<const AdInfo&> OnAdClicked;
    engine::Event<const AdInfo&> OnAdClosed;
    engine::Event<const AdInfo&> OnAdInfoChanged;

    virtual void LoadAd() = 0;
    virtual bool IsAdReady() const = 0;
    // Shows the advert with no placement name.
    virtual void ShowAd() = 0;
    // Releases the advert; it shows nothing and notifies nothing afterwards.
    virtual void DestroyAd() = 0;
};

// The device's advertising provider. There is always a current one; until the
// platform installs its own (or when adverts are switched off) it is one that
// never initialises, so no advert is ever created. All calls come from the main
// loop, and so do its notifications.
class Advertising {
  public:
    virtual ~Advertising() = default;

    // Raised each time an Init succeeds.
    engine::Event<> OnInitSuccess;

    virtual void Init(const std::string& appKey, const std::string& userId) = 0;
    // A new interstitial advert for the ad unit; nothing before a successful Init.
    virtual std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) = 0;
    // The application went to the background (true) or came back (false).
    virtual void SetPause(bool paused) = 0;

    static Advertising& Current();
    // nullptr restores the one that never initialises.
    static void SetCurrent(std::shared_ptr<Advertising> advertising);
};

#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/Behaviour.h"
#include "services/ads/Advertising.h"

// Puts one full-screen advert between a lost battle and the next screen. On start
// it brings up the advertising provider and gets a single advert ready; the end
// panels' buttons ask it for their scene instead of loading it themselves. Once
// the run is over, a ready advert goes up and the asked-for scene follows its
// closing (or its failure to show); while the run is still on, the buttons lead
// to the menu straight away. Lives with the battle scene.
class AdsManager : public engine::Behaviour {
  public:
    AdsManager();

    // The provider's application key and the interstitial ad unit; they start as
    // the program's settings (UseSettings).
    std::string appKey;
    std::string interstitialAdUnitId;
    std::shared_ptr<InterstitialAd> interstitialAd;
    std::string menuScene = "RoomMenu";
    std::string nextSceneName;

    // For scene-changing buttons: after a game over, shows the advert when one is
    // ready and loads `sceneName` once it has closed, or loads it at once; during
    // play loads `menuScene`, whatever was asked.
    void SetNextSceneName(const std::string& sceneName);
    // Shows the advert when one exists and the provider says it is ready.
    void ShowInterstitialAd();

    // The program's advert settings, the defaults of every manager made after.
    static void UseSettings(const std::string& appKey, const std::string& interstitialAdUnitId);

  protected:
    void OnEnable() override;
    void Start() override;
    void OnApplicationPause(bool paused) override;
    void OnDisable() override;

  private:
    void SdkInitialized();
    void SubscribeAdvert();
    void UnsubscribeAdvert();
    void LoadNextScene();

    engine::Event<>::Id initHandler_ = 0;
    struct AdHandlers {
        std::uint64_t loaded = 0, loadFailed = 0, displayed = 0, displayFailed = 0, clicked = 0,
                      closed = 0, infoChanged = 0;
    } adHandlers_;
};

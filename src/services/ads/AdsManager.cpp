/*
 * Carries an interstitial advert from the provider's start-up to the change of scene. OnEnable
 * listens for a successful initialisation and Start asks for it; the success creates one advert,
 * subscribes to it and loads it. SetNextSceneName stores the destination, and the advert's closed
 * and display-failed handlers pick it up later through LoadNextScene. OnDisable takes the handlers
 * off before it destroys the advert and lets it go.
 */
#include "services/ads/AdsManager.h"

#include <spdlog/spdlog.h>

#include "battle/GameManager.h"
#include "framework/core/SceneController.h"
#include "services/ads/InstallId.h"

namespace {

struct Defaults {
    std::string appKey;
    std::string interstitialAdUnitId;
};

Defaults& ProgramDefaults() {
    // Built on first use, so the settings exist whenever UseSettings or a constructor first
    // reaches for them.
    static Defaults defaults;
    return defaults;
}

}  // namespace

AdsManager::AdsManager()
    : appKey(ProgramDefaults().appKey),
      interstitialAdUnitId(ProgramDefaults().interstitialAdUnitId) {}

void AdsManager::UseSettings(const std::string& key, const std::string& unitId) {
    ProgramDefaults() = {key, unitId};
}

void AdsManager::OnEnable() {
    // The subscription has to be in place before Init is called, or a success raised during that
    // call would be missed.
    initHandler_ = Advertising::Current().OnInitSuccess.Add(this, [this] { SdkInitialized(); });
}

void AdsManager::Start() {
    Advertising::Current().Init(appKey, InstallId::Get());
}

void AdsManager::SdkInitialized() {
    // A new advert for each initialisation; one made by an earlier one goes first,
    // so that only one is ever prepared and listened to.
    if (interstitialAd) {
        UnsubscribeAdvert();
        interstitialAd->DestroyAd();
    }
    interstitialAd = Advertising::Current().CreateInterstitial(interstitialAdUnitId);
    // A provider may hand out no advert; SetNextSceneName then goes straight to the asked-for
    // scene.
    if (!interstitialAd) return;
    // The handlers go on before LoadAd, so a result reported during that call is not lost.
    SubscribeAdvert();
    interstitialAd->LoadAd();
}

// Keeps the id of each handler in adHandlers_, which UnsubscribeAdvert needs to take the same ones
// off again. Just two outcomes lead on to the stored scene, a close and a failure to show. A
// failed load is only logged, since SetNextSceneName asks whether the advert is ready before it
// relies on it.
void AdsManager::SubscribeAdvert() {
    InterstitialAd& ad = *interstitialAd;
    adHandlers_.loaded = ad.OnAdLoaded.Add(this, [](const AdInfo&) {});
    adHandlers_.loadFailed = ad.OnAdLoadFailed.Add(
        this, [](const AdError& error) { spdlog::info("no advert loaded: {}", error.message); });
    adHandlers_.displayed = ad.OnAdDisplayed.Add(this, [](const AdInfo&) {});
    adHandlers_.displayFailed =
        ad.OnAdDisplayFailed.Add(this, [this](const AdError& error, const AdInfo&) {
            spdlog::info("the advert did not show: {}", error.message);
            LoadNextScene();
        });
    adHandlers_.clicked = ad.OnAdClicked.Add(this, [](const AdInfo&) {});
    adHandlers_.closed = ad.OnAdClosed.Add(this, [this](const AdInfo&) { LoadNextScene(); });
    adHandlers_.infoChanged = ad.OnAdInfoChanged.Add(this, [](const AdInfo&) {});
}

void AdsManager::UnsubscribeAdvert() {
    InterstitialAd& ad = *interstitialAd;
    ad.OnAdLoaded.Remove(adHandlers_.loaded);
    ad.OnAdLoadFailed.Remove(adHandlers_.loadFailed);
    ad.OnAdDisplayed.Remove(adHandlers_.displayed);
    ad.OnAdDisplayFailed.Remove(adHandlers_.displayFailed);
    ad.OnAdClicked.Remove(adHandlers_.clicked);
    ad.OnAdClosed.Remove(adHandlers_.closed);
    ad.OnAdInfoChanged.Remove(adHandlers_.infoChanged);
    adHandlers_ = {};
}

void AdsManager::LoadNextScene() {
    // An advert shown on its own (ShowInterstitialAd) has no scene to go to.
    if (!nextSceneName.empty()) Korvane::Selvo::SceneController::GoToScene(nextSceneName);
}

void AdsManager::SetNextSceneName(const std::string& sceneName) {
    if (!Korvane::Cryptsum::GameManager::IsGameOver) {
        Korvane::Selvo::SceneController::GoToScene(menuScene);
        return;
    }
    // Stored before ShowAd, because the handlers that run after the advert read the name from
    // here.
    nextSceneName = sceneName;
    if (interstitialAd && interstitialAd->IsAdReady()) {
        interstitialAd->ShowAd();  // the scene loads when it closes or fails to show
    } else {
        Korvane::Selvo::SceneController::GoToScene(sceneName);
    }
}

void AdsManager::ShowInterstitialAd() {
    if (interstitialAd && interstitialAd->IsAdReady()) interstitialAd->ShowAd();
}

void AdsManager::OnApplicationPause(bool paused) {
    Advertising::Current().SetPause(paused);
}

void AdsManager::OnDisable() {
    Advertising::Current().OnInitSuccess.Remove(initHandler_);
    initHandler_ = 0;
    // UnsubscribeAdvert dereferences the advert unchecked, so it may only be called while there is
    // one.
    if (!interstitialAd) return;
    UnsubscribeAdvert();
    interstitialAd->DestroyAd();
    interstitialAd.reset();
}

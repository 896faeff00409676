#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "services/ads/Advertising.h"
#include "services/ads/house/HouseAdCards.h"

// What the house provider's adverts share: the cards, whose turn is next, and
// whether the application is in the background (the close countdown waits then).
struct HouseAdDeck {
    std::vector<HouseAdCard> cards;
    std::size_t next = 0;
    bool paused = false;
};

// The desktop's advertising provider: its adverts are the game's own cards
// (events, training, tips), drawn by the game over the current scene. Each load
// takes the next card in turn, or fails when there is none; a shown card can be
// closed once kCloseSeconds of real time have passed, and a click on it opens
// its link in the browser. It reports loaded, load failed, displayed, display
// failed, clicked and closed as they happen. The key and user id are accepted
// as given: nothing leaves the machine.
class HouseAdvertising final : public Advertising {
  public:
    static constexpr float kCloseSeconds = 3.0f;
    static constexpr const char* kNetwork = "house";
    // Error codes of the notifications.
    static constexpr int kNoCard = 1;    // load failed: there is no card to show
    static constexpr int kNotReady = 2;  // display failed: not loaded, or shown already
    static constexpr int kNoScene = 3;   // display failed: nothing to draw on

    explicit HouseAdvertising(std::vector<HouseAdCard> cards);
    // The cards of an assets folder; problems with the file are logged, and the
    // provider then serves the cards that were sound (perhaps none).
    static std::shared_ptr<HouseAdvertising> FromAssets(const std::filesystem::path& assetsDir);

    void Init(const std::string& appKey, const std::string& userId) override;
    std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) override;
    void SetPause(bool paused) override;

    const HouseAdDeck& deck() const { return *deck_; }

  private:
    std::shared_ptr<HouseAdDeck> deck_;
    bool initialized_ = false;
};

// Installs the house provider as the current one while it lives, when adverts
// are on, and puts the one that never initialises back after.
class HouseAdvertisingInstalled {
  public:
    HouseAdvertisingInstalled(bool advertsOn, const std::filesystem::path& assetsDir) {
        if (advertsOn) Advertising::SetCurrent(HouseAdvertising::FromAssets(assetsDir));
    }
    ~HouseAdvertisingInstalled() { Advertising::SetCurrent(nullptr); }
    HouseAdvertisingInstalled(const HouseAdvertisingInstalled&) = delete;
    HouseAdvertisingInstalled& operator=(const HouseAdvertisingInstalled&) = delete;
};

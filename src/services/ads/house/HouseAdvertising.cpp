/*
 * Serves the game's own cards as interstitials. The provider and the interstitials it creates
 * share one deck, which holds the cards, the turn counter and the pause flag. An interstitial goes
 * through load, show and close in that order: loading copies the next card out of the deck,
 * showing puts it on an overlay, and the overlay's callbacks come back as clicked and closed
 * notifications. Init has to come first, since no interstitial is created before it.
 */
#include "services/ads/house/HouseAdvertising.h"

#include <spdlog/spdlog.h>

#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "services/ads/house/HouseAdOverlay.h"
#include "services/settings/OpenURL.h"

namespace {

class HouseInterstitial final : public InterstitialAd,
                                public std::enable_shared_from_this<HouseInterstitial> {
  public:
    HouseInterstitial(std::shared_ptr<HouseAdDeck> deck, std::string adUnitId)
        : deck_(std::move(deck)), adUnitId_(std::move(adUnitId)) {}
    ~HouseInterstitial() override { RemoveOverlay(); }

    void LoadAd() override {
        if (destroyed_) return;
        if (deck_->cards.empty()) {
            loaded_ = false;
            OnAdLoadFailed.Invoke({HouseAdvertising::kNoCard, "there is no house advert to show"});
            return;
        }
        // The empty check above keeps these remainders from dividing by zero. The turn lives in
        // the shared deck, so it carries on from one interstitial to another: with 3 cards,
        // successive loads take cards 0, 1, 2 and then 0 again.
        card_ = deck_->cards[deck_->next % deck_->cards.size()];
        deck_->next = (deck_->next + 1) % deck_->cards.size();
        loaded_ = true;
        shown_ = false;
        OnAdLoaded.Invoke(Info());
    }

    bool IsAdReady() const override { return loaded_ && !shown_ && !destroyed_; }

    void ShowAd() override {
        if (destroyed_) return;
        if (!IsAdReady()) {
            OnAdDisplayFailed.Invoke(
                {HouseAdvertising::kNotReady,
                 shown_ ? "the advert was shown already" : "the advert is not loaded"},
                Info());
            return;
        }
        // The overlay gets weak references, so its callbacks neither keep the advert alive nor
        // reach one that is gone. This needs the advert to be owned by a shared_ptr, as
        // CreateInterstitial arranges; otherwise the lock fails and clicks and closes are dropped.
        std::weak_ptr<HouseInterstitial> self = weak_from_this();
        HouseAdOverlay* overlay = HouseAdOverlay::Show(
            card_, deck_,
            [self] {
                if (auto ad = self.lock()) ad->Clicked();
            },
            [self] {
                if (auto ad = self.lock()) ad->Closed();
            });
        if (!overlay) {
            OnAdDisplayFailed.Invoke(
                {HouseAdvertising::kNoScene, "there is no scene to show it on"}, Info());
            return;
        }
        overlay_ = overlay->gameObject();
        // Set before the notification, so a handler asking IsAdReady gets false. It stays set
        // after closing: showing again takes another LoadAd.
        shown_ = true;
        spdlog::info("showing the house advert \"{}\"", card_.id);
        OnAdDisplayed.Invoke(Info());
    }

    void DestroyAd() override {
        // Nothing clears this flag, so a destroyed advert stays unusable, and a late overlay
        // callback returns without notifying.
        destroyed_ = true;
        RemoveOverlay();
    }

  private:
    AdInfo Info() const {
        AdInfo info;
        info.adUnitId = adUnitId_;
        info.network = HouseAdvertising::kNetwork;
        info.creativeId = card_.id;
        return info;
    }

    void Clicked() {
        if (destroyed_) return;
        OnAdClicked.Invoke(Info());
        if (!OpenURL::OpenWebsite(card_.link))
            spdlog::warn("the house advert's link {} was not opened", card_.link);
    }

    void Closed() {
        if (destroyed_) return;
        RemoveOverlay();
        OnAdClosed.Invoke(Info());
    }

    void RemoveOverlay() {
        if (engine::GameObject* overlay = overlay_.get()) {
            overlay->SetActive(false);
            engine::Destroy(overlay);
        }
        overlay_ = nullptr;
    }

    std::shared_ptr<HouseAdDeck> deck_;
    std::string adUnitId_;
    HouseAdCard card_;
    engine::Ref<engine::GameObject> overlay_;
    bool loaded_ = false;
    bool shown_ = false;
    bool destroyed_ = false;
};

}  // namespace

HouseAdvertising::HouseAdvertising(std::vector<HouseAdCard> cards)
    : deck_(std::make_shared<HouseAdDeck>()) {
    deck_->cards = std::move(cards);
}

std::shared_ptr<HouseAdvertising> HouseAdvertising::FromAssets(
    const std::filesystem::path& assetsDir) {
    HouseAdCards::LoadResult loaded = HouseAdCards::Load(assetsDir);
    for (const std::string& problem : loaded.problems) spdlog::error("house adverts: {}", problem);
    return std::make_shared<HouseAdvertising>(std::move(loaded.cards));
}

void HouseAdvertising::Init(const std::string&, const std::string&) {
    // The cards are on the machine already: there is nothing to wait for.
    if (!initialized_) spdlog::info("house adverts ready: {} card(s)", deck_->cards.size());
    initialized_ = true;
    // Repeated calls notify again; only the log line is limited to the first.
    OnInitSuccess.Invoke();
}

std::shared_ptr<InterstitialAd> HouseAdvertising::CreateInterstitial(const std::string& adUnitId) {
    if (!initialized_) return nullptr;
    return std::make_shared<HouseInterstitial>(deck_, adUnitId);
}

void HouseAdvertising::SetPause(bool paused) {
    deck_->paused = paused;
}

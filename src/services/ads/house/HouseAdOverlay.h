#pragma once

#include <functional>
#include <memory>

#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "services/ads/house/HouseAdCards.h"

namespace engine {
class Button;
class GameObject;
class Text;
}  // namespace engine

struct HouseAdDeck;

// One house advert on screen: a full-screen layer over the current scene with
// the card in the middle and a close button in the corner that counts down the
// real seconds before it may be used, then says "Close". Escape closes too, once
// the count is over. A click on the card opens its link. The card is laid out
// for the window's shape and again when the window turns.
class HouseAdOverlay : public engine::Behaviour {
  public:
    static constexpr int kSortingOrder = 1000;  // above every screen of the game

    // Puts the card on screen in the active scene; nullptr when there is none.
    static HouseAdOverlay* Show(const HouseAdCard& card, std::shared_ptr<const HouseAdDeck> deck,
                                std::function<void()> onClick, std::function<void()> onClose);

    // Real seconds before the card may be closed (0 once it may).
    float secondsLeft() const { return secondsLeft_; }
    bool closable() const { return secondsLeft_ <= 0.0f; }
    // Closes the card when the countdown is over; false (and nothing happens) before.
    bool TryClose();
    void Click();

    // What a test or the autoplay taps.
    engine::Ref<engine::Button> closeButton;
    engine::Ref<engine::Text> closeLabel;
    engine::Ref<engine::Button> cardButton;

  protected:
    void Update() override;

  private:
    void Build();
    void ShowCountdown();

    HouseAdCard card_;
    std::shared_ptr<const HouseAdDeck> deck_;
    std::function<void()> onClick_;
    std::function<void()> onClose_;
    engine::Ref<engine::GameObject> content_;
    float secondsLeft_ = 0.0f;
    int shownSeconds_ = -1;
    bool landscape_ = false;
    bool closed_ = false;
};

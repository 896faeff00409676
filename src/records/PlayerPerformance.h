#pragma once

#include <cstdint>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/ScrollRect.h"
#include "engine/Transform.h"
#include "records/AppController.h"
#include "records/PerformanceDisplay.h"
#include "records/Player.h"

namespace Korvane::Cryptsum {

// The list of cards on the profile screen. A card appears for each board where
// the player has scored, overall first and then Survival by id. Boards are
// requested in turn so that every card's rank is fresh; while one gets no
// answer the offline notice shows and the request repeats, and the list
// carries on once the server replies.
class PlayerPerformance : public engine::Behaviour {
  public:
    engine::Ref<engine::Transform> _content;
    // Shown when there is nothing to list.
    engine::Ref<engine::GameObject> _defaultContent;
    // Shown while a board cannot be fetched (optional).
    engine::Ref<engine::GameObject> _offlineNotice;
    // The list's scroll control, moved by the arrow keys (optional).
    engine::Ref<engine::ScrollRect> _scroll;
    engine::Ref<Player> _player;
    engine::Ref<AppController> _appController;

    // Real seconds between a fetch that got no answer and the next attempt.
    float retryDelay = 2.0f;
    // The share of the list one arrow key press scrolls.
    float keyScrollStep = 0.25f;

    // The cards made so far, in list order.
    const std::vector<engine::Ref<PerformanceDisplay>>& Cards() const { return cards_; }
    // True once every board has been fetched and every card made.
    bool IsListed() const { return listed_; }

  protected:
    void Awake() override;
    void Start() override;
    void Update() override;

  private:
    engine::Routine List();
    // Fetches one board (the overall one when `survivalId` is negative) until
    // its kind's flag is set.
    engine::Routine FetchUntilAnswered(std::int32_t survivalId);
    void AddCard(PerformanceData& data);
    void ShowOffline(bool offline);

    std::vector<engine::Ref<PerformanceDisplay>> cards_;
    bool listed_ = false;
};

}  // namespace Korvane::Cryptsum

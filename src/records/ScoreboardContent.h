#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Prefab.h"
#include "engine/RectTransform.h"
#include "engine/Ref.h"
#include "engine/ScrollRect.h"
#include "records/AppController.h"
#include "records/ScoreboardEntry.h"

namespace Korvane::Cryptsum {

// The scoreboard's list: one row per record of the board shown, all made in one
// frame from the "scoreboardEntry" template, with the player's own row
// highlighted and, when the player stands outside the rows, pinned below the
// list. Scrolls by dragging (its scroll view) and by the arrow keys.
class ScoreboardContent : public engine::Behaviour {
  public:
    // Where the rows go (the scroll view's content); this object when unset.
    engine::Ref<engine::RectTransform> rowsParent;
    engine::Ref<engine::ScrollRect> scroll;
    // Shown while the board on screen has no rows.
    engine::Ref<engine::GameObject> emptyMessage;
    // The player's own row below the list, hidden until ShowPinned.
    engine::Ref<ScoreboardEntry> pinned;
    // The row used when the template registry has no "scoreboardEntry".
    std::optional<engine::Prefab> entryTemplate;
    // The player's name, whose row is highlighted.
    std::string ownUsername;
    // Canvas units one arrow key press scrolls.
    float keyStep = 160.0f;

    // The board of that type ("Survival", "Adventure", "All", "Event") and id
    // from the fetched tables, or none when it does not exist (yet).
    static const AppController::Board* FindBoard(std::int32_t id, const std::string& type);

    // Removes every row and the pinned row.
    void ClearContent();
    // Adds one row per record of the board, in board order; no rows for an
    // unknown type or a board not fetched. Shows the empty message when no row
    // was added.
    void UpdateContent(std::int32_t id, const std::string& type);
    // True when one of the rows on screen is the player's.
    bool ShowsOwnRow() const;
    size_t RowCount() const;
    std::vector<ScoreboardEntry*> Rows() const;

    void ShowPinned(const LevelRecordData& row);
    void HidePinned();

  protected:
    void Update() override;

  private:
    engine::Transform* Parent();
    std::vector<engine::Ref<ScoreboardEntry>> rows_;
};

}  // namespace Korvane::Cryptsum

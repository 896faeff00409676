#pragma once

#include <optional>
#include <string>

#include "engine/Behaviour.h"
#include "engine/Color.h"
#include "engine/Image.h"
#include "engine/Ref.h"
#include "engine/Text.h"
#include "framework/data/LevelRecordData.h"

namespace Korvane::Cryptsum {

// One row of a leaderboard on screen: rank, username, score, country and the
// local date of the record. Fills its texts when it starts; a row without Data
// keeps the texts of its template. A username wider than its column is cut with
// an ellipsis, measured again whenever the column's width changes.
class ScoreboardEntry : public engine::Behaviour {
  public:
    std::optional<LevelRecordData> Data;

    engine::Ref<engine::Text> _username;
    engine::Ref<engine::Text> _score;
    engine::Ref<engine::Text> _rank;
    engine::Ref<engine::Text> _country;
    engine::Ref<engine::Text> _time;

    // The row's face, recoloured when the row is the player's own.
    engine::Ref<engine::Image> _background;
    engine::Color ownColor{0.95f, 0.72f, 0.30f, 0.28f};

    // Marks the row as the player's own (its face in ownColor).
    void Highlight();
    bool IsHighlighted() const { return highlighted_; }

    // Puts Data in the texts; Start does it once. A rank too wide for its
    // column (a pinned row far down a board) is set smaller, to stay in it.
    void Fill();

    // The longest start of `text` (whole characters) that, followed by an
    // ellipsis, measures within `width` in `label`'s font; `text` itself when it
    // fits. Never empty of the ellipsis when the text had to be cut.
    static std::string FitWithEllipsis(const engine::Text& label, const std::string& text,
                                       float width);

  protected:
    void Start() override;
    void LateUpdate() override;

  private:
    void FitName();
    void FitRank();

    std::string fullName_;
    float rankSize_ = 0.0f;
    float fittedRankWidth_ = -1.0f;
    float fittedWidth_ = -1.0f;
    bool highlighted_ = false;
};

}  // namespace Korvane::Cryptsum

/*
 * Turns the loaded profile into the three summary texts. A routine started in Awake waits for the
 * player and its statistics and fills the texts once; from then on Update refills them. The
 * numbers are read from the profile at the time of the fill, so no score is cached here.
 */
#include "records/PlayerInfo.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "records/AppController.h"

namespace Korvane::Cryptsum {

void PlayerInfo::Awake() {
    StartCoroutine(WaitAndFill());
}

engine::Routine PlayerInfo::WaitAndFill() {
    while (!_player) {
        _player = engine::FindObjectOfType<Player>();
        if (!_player) co_await engine::NextFrame();
    }
    // A player destroyed during the wait ends it too; loaded_ then stays false and Update leaves
    // the texts alone.
    co_await engine::WaitUntil([this] { return !_player || _player->IsLoaded; });
    if (!_player) co_return;
    Fill();
    loaded_ = true;
}

void PlayerInfo::Update() {
    // Kept current: the overall rank arrives with its board and the cards of the
    // profile screen raise stars after the first fill.
    if (loaded_) Fill();
}

namespace {

void SetIfChanged(const engine::Ref<engine::Text>& text, const std::string& value) {
    // Fill runs on each frame, so the text is set only when its value differs.
    if (text && text->text() != value) text->setText(value);
}

}  // namespace

std::int32_t PlayerInfo::CompletionPercent(const Player& player) {
    std::int32_t countable = 0;
    std::int32_t defeated = 0;
    for (const auto& [id, level] : AppController::SurvivalDict) {
        if (level.Status == "Hold") continue;
        ++countable;
        // A level without a status counts as not beaten. With 12 levels, 2 on "Hold" and 7 of the
        // others beaten, the result is 7 * 100 / 10 = 70; 2 of 3 gives 66, as the division drops
        // the fraction.
        const auto status = player.SurvivalStatusDatas.find(id);
        if (status != player.SurvivalStatusDatas.end() && status->second.Defeated) ++defeated;
    }
    return countable == 0 ? 0 : defeated * 100 / countable;
}

void PlayerInfo::Fill() {
    if (!_player) return;
    const bool summary = _type == kSummary;
    const std::string stars = std::to_string(_player->CalcStars());
    SetIfChanged(_starCount, summary ? stars : "Star Count:\n" + stars);
    SetIfChanged(_completionText, std::to_string(CompletionPercent(*_player)) + "%");

    // The overall board's record: the best the player holds there and its place.
    const std::int32_t score = _player->AllStatusData.MaxScore;
    const std::int32_t rank = _player->AllStatusData.Rank;
    if (summary) {
        SetIfChanged(_scoreText, std::to_string(score));
        return;
    }
    std::string text = "Overall Score:\n" + std::to_string(score);
    if (rank > 0) text += ", Rank " + std::to_string(rank);
    SetIfChanged(_scoreText, text);
}

}  // namespace Korvane::Cryptsum

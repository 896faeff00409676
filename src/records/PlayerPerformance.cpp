/*
 * Builds the profile's cards one board at a time. List waits for the statistics, puts the Survival
 * statuses in id order, then fetches the overall board and the Survival boards in turn, adding a
 * card after the fetch where the best is above 0. FetchUntilAnswered holds the list back until a
 * board has come, so the cards follow the order of the requests. The cards point at the player's
 * own records instead of holding copies.
 */
#include "records/PlayerPerformance.h"

#include <algorithm>
#include <utility>

#include <spdlog/spdlog.h>
#include <glm/vec2.hpp>

#include "engine/Input.h"
#include "engine/InputField.h"
#include "engine/KeyCode.h"
#include "engine/SceneManager.h"

namespace Korvane::Cryptsum {

void PlayerPerformance::Awake() {
    if (!_player) _player = engine::FindObjectOfType<Player>();
    if (!_appController) _appController = engine::FindObjectOfType<AppController>();
}

void PlayerPerformance::Start() {
    ShowOffline(false);
    StartCoroutine(List());
}

void PlayerPerformance::Update() {
    // Arrow keys scroll the list, unless a field is taking the typing.
    if (!_scroll || engine::InputField::focusedField()) return;
    float step = 0.0f;
    if (engine::Input::GetKeyDown(engine::KeyCode::UpArrow)) step = keyScrollStep;
    if (engine::Input::GetKeyDown(engine::KeyCode::DownArrow)) step = -keyScrollStep;
    if (step == 0.0f) return;
    glm::vec2 position = _scroll->normalizedPosition();
    // The clamp stops the list at its ends: with a step of 0.25, a position of 0.9 goes to 1.0,
    // not 1.15.
    position.y = std::clamp(position.y + step, 0.0f, 1.0f);
    _scroll->setNormalizedPosition(position);
}

engine::Routine PlayerPerformance::List() {
    co_await engine::WaitUntil([this] { return !_player || _player->IsLoaded; });
    if (!_player || !_appController) co_return;
    Player* player = _player.get();
    // A first setting before the boards answer: AddCard hides the placeholder with the first card,
    // and the check at the end brings it back when no card was made.
    if (_defaultContent) _defaultContent->SetActive(player->SurvivalStatusDatas.size() < 2);

    // The statuses in id order: same keys, same records.
    std::vector<std::pair<std::int32_t, PerformanceData>> sorted(
        player->SurvivalStatusDatas.begin(), player->SurvivalStatusDatas.end());
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        return a.second.SurvivalId < b.second.SurvivalId;
    });
    // The map is replaced before the first AddCard, since a card keeps a pointer to a record in
    // it; replacing it later would leave such pointers dangling.
    Player::StatusMap rebuilt;
    for (auto& [key, status] : sorted) rebuilt[key] = std::move(status);
    player->SurvivalStatusDatas = std::move(rebuilt);

    co_await FetchUntilAnswered(-1);
    if (!_player) co_return;
    if (_player->AllStatusData.MaxScore > 0) AddCard(_player->AllStatusData);

    // The keys are copied first because the loop below suspends at each fetch, and an iterator
    // into the map might not survive a change made meanwhile. For the same reason the status is
    // looked up again after the wait.
    std::vector<std::int32_t> keys;
    for (const auto& entry : _player->SurvivalStatusDatas)
        if (entry.first != 0) keys.push_back(entry.first);
    for (const std::int32_t key : keys) {
        co_await FetchUntilAnswered(key);
        if (!_player) co_return;
        auto status = _player->SurvivalStatusDatas.find(key);
        if (status != _player->SurvivalStatusDatas.end() && status->second.MaxScore > 0)
            AddCard(status->second);
    }
    if (_defaultContent && cards_.empty()) _defaultContent->SetActive(true);
    listed_ = true;
}

engine::Routine PlayerPerformance::FetchUntilAnswered(std::int32_t survivalId) {
    // One flag serves the Survival boards of all ids and does not tell which one came, so they
    // have to be fetched one after another.
    const bool* fetched =
        survivalId < 0 ? &AppController::IsAllFetched : &AppController::IsSurvivalFetched;
    for (;;) {
        if (!_appController) co_return;
        const engine::Coroutine fetch = _appController->StartCoroutine(
            survivalId < 0 ? _appController->FetchAllRecords()
                           : _appController->FetchSurvivalRecords(survivalId));
        // The wait also ends when the routine stops without setting the flag; waiting for the flag
        // alone could hang after a failed fetch.
        co_await engine::WaitUntil([fetched, fetch] { return *fetched || !fetch.IsRunning(); });
        if (*fetched) break;
        // Ended without rows: an expired session renews and fetches again on its
        // own, so give that a moment before calling the server away.
        co_await engine::WaitForSecondsRealtime(retryDelay);
        if (*fetched) break;
        spdlog::warn("the profile's board {} could not be fetched; retrying", survivalId);
        ShowOffline(true);
    }
    ShowOffline(false);
}

void PlayerPerformance::AddCard(PerformanceData& data) {
    const engine::Prefab* card = AppController::FindTemplate("performanceDisplay");
    if (!card || !_content) return;
    engine::GameObject* object = engine::Instantiate(*card, _content.get());
    auto* display = object->GetComponent<PerformanceDisplay>();
    if (!display) display = object->AddComponent<PerformanceDisplay>();
    display->Data = &data;
    cards_.emplace_back(display);
    // The "no scores" placeholder stands where the cards go: a card replaces it.
    if (_defaultContent) _defaultContent->SetActive(false);
    // The offline notice, when it is a row of the list, stays after the cards.
    if (_offlineNotice && _offlineNotice->transform()->parent() == _content.get())
        _offlineNotice->transform()->SetAsLastSibling();
}

void PlayerPerformance::ShowOffline(bool offline) {
    if (_offlineNotice) _offlineNotice->SetActive(offline);
}

}  // namespace Korvane::Cryptsum

/*
 * Turns a fetched board into row objects and tracks them in rows_. FindBoard picks the table by
 * type and id, and UpdateContent makes the rows from it. UpdateContent only adds, so ClearContent
 * has to run first when the board changes, or the old rows stay. The pinned row lives outside
 * rows_, so RowCount, Rows and ShowsOwnRow do not see it.
 */
#include "records/ScoreboardContent.h"

#include "engine/Canvas.h"
#include "engine/Input.h"

namespace Korvane::Cryptsum {

const AppController::Board* ScoreboardContent::FindBoard(std::int32_t id, const std::string& type) {
    const AppController::Boards* boards = nullptr;
    // The overall board is a single table, so id is ignored here. For the other types an id that
    // is absent gives null, not an empty board.
    if (type == "All") return &AppController::AllRecordDict;
    if (type == "Survival")
        boards = &AppController::SurvivalRecordDict;
    else if (type == "Adventure")
        boards = &AppController::AdventureRecordDict;
    else if (type == "Event")
        boards = &AppController::EventRecordDict;
    if (!boards) return nullptr;
    auto it = boards->find(id);
    return it == boards->end() ? nullptr : &it->second;
}

engine::Transform* ScoreboardContent::Parent() {
    if (rowsParent) return rowsParent.get();
    return transform();
}

void ScoreboardContent::ClearContent() {
    for (const auto& row : rows_)
        if (row) engine::Destroy(row->gameObject());
    rows_.clear();
    HidePinned();
    if (emptyMessage) emptyMessage->SetActive(false);
}

void ScoreboardContent::UpdateContent(std::int32_t id, const std::string& type) {
    const engine::Prefab* prefab = AppController::FindTemplate("scoreboardEntry");
    if (!prefab && entryTemplate) prefab = &*entryTemplate;
    const AppController::Board* board = FindBoard(id, type);
    if (prefab && board) {
        rows_.reserve(rows_.size() + board->size());
        for (const auto& [position, record] : *board) {
            engine::GameObject* object = engine::Instantiate(*prefab, Parent());
            auto* entry = object->GetComponent<ScoreboardEntry>();
            if (!entry) continue;
            entry->Data = record;
            // Without the check for an empty ownUsername, a record with a blank name would be
            // marked as the player's before their name is known.
            if (!ownUsername.empty() && record.Username == ownUsername) entry->Highlight();
            rows_.emplace_back(entry);
        }
    }
    if (emptyMessage) emptyMessage->SetActive(RowCount() == 0);
    if (scroll) {
        // The new rows have to be laid out first, so that the jump to the top is worked out from
        // the content's new height.
        engine::Canvas::ForceUpdateCanvases();
        scroll->setNormalizedPosition({0.0f, 1.0f});
    }
}

bool ScoreboardContent::ShowsOwnRow() const {
    for (const auto& row : rows_)
        if (row && row->IsHighlighted()) return true;
    return false;
}

size_t ScoreboardContent::RowCount() const {
    size_t count = 0;
    for (const auto& row : rows_) count += static_cast<bool>(row);
    return count;
}

std::vector<ScoreboardEntry*> ScoreboardContent::Rows() const {
    std::vector<ScoreboardEntry*> rows;
    for (const auto& row : rows_)
        if (row) rows.push_back(row.get());
    return rows;
}

void ScoreboardContent::ShowPinned(const LevelRecordData& row) {
    if (!pinned) return;
    pinned->Data = row;
    // Start fills an entry only once, while this one is reused for board after board, so its texts
    // are refreshed explicitly.
    pinned->Fill();
    pinned->Highlight();
    pinned->gameObject()->SetActive(true);
}

void ScoreboardContent::HidePinned() {
    if (pinned) pinned->gameObject()->SetActive(false);
}

void ScoreboardContent::Update() {
    if (!scroll || !scroll->content()) return;
    float step = 0.0f;
    if (engine::Input::GetKeyDown(engine::KeyCode::DownArrow)) step = keyStep;
    // Up is tested last, so it wins when both keys go down in the same frame.
    if (engine::Input::GetKeyDown(engine::KeyCode::UpArrow)) step = -keyStep;
    if (step == 0.0f) return;
    engine::RectTransform* content = scroll->content();
    glm::vec2 position = content->anchoredPosition();
    position.y += step;
    content->setAnchoredPosition(position);
    scroll->Clamp();
}

}  // namespace Korvane::Cryptsum

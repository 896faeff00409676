#include "levels/GameOverPanel.h"

#include <string>

#include "battle/BattleSetup.h"
#include "battle/GameManager.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "framework/core/SceneController.h"
#include "levels/LevelManager.h"
#include "records/Player.h"

namespace Korvane::Cryptsum {

namespace {

constexpr engine::Color kNextColor{0.95f, 0.75f, 0.30f, 1.0f};
constexpr engine::Color kNextTextColor{0.10f, 0.07f, 0.05f, 1.0f};

engine::GameObject* FindChild(engine::GameObject& parent, const std::string& name) {
    for (size_t i = 0; i < parent.childCount(); ++i)
        if (parent.child(i)->name() == name) return parent.child(i);
    return nullptr;
}

// A next button in the place of the given one (same anchors, size and position).
engine::Button* MakeNextButton(engine::GameObject& panel, const std::string& name,
                               const std::string& label, const engine::RectTransform* place) {
    engine::GameObject* object = engine::RectTransform::CreateObject(name, panel.transform());
    auto* rect = object->GetComponent<engine::RectTransform>();
    if (place) {
        rect->setAnchors(place->anchorMin(), place->anchorMax());
        rect->setSizeDelta(place->sizeDelta());
        rect->setAnchoredPosition(place->anchoredPosition());
    } else {
        rect->setAnchors({0.5f, 0.2f}, {0.5f, 0.2f});
        rect->setSizeDelta({420.0f, 150.0f});
        rect->setAnchoredPosition({-230.0f, 0.0f});
    }
    auto* image = object->AddComponent<engine::Image>();
    image->setColor(kNextColor);
    image->setSprite("ui/rounded:28");
    auto* button = object->AddComponent<engine::Button>();
    button->setTargetGraphic(image);
    engine::GameObject* labelObject =
        engine::RectTransform::CreateObject("Label", object->transform());
    labelObject->GetComponent<engine::RectTransform>()->Stretch();
    auto* text = labelObject->AddComponent<engine::Text>();
    text->setText("<b>" + label + "</b>");
    text->setFontSize(60.0f);
    text->setColor(kNextTextColor);
    text->setAlignment(engine::TextAnchor::MiddleCenter);
    text->setRaycastTarget(false);
    object->SetActive(false);
    return button;
}

}  // namespace

void GameOverPanel::AttachTo(GameManager& manager) {
    if (engine::GameObject* win = manager.gameWinPanel.get()) {
        engine::GameObject* retry = FindChild(*win, "Retry");
        const engine::RectTransform* place =
            retry ? retry->GetComponent<engine::RectTransform>() : nullptr;
        engine::Button* nextRoom = MakeNextButton(*win, "NextRoom", "Next room", place);
        engine::Button* nextLevel = MakeNextButton(*win, "NextLevel", "Next level", place);
        if (retry) retry->SetActive(false);
        // Added while the panel is hidden: its OnEnable runs when the battle shows it.
        auto* panel = win->AddComponent<GameOverPanel>();
        panel->nextRoomButton = nextRoom->gameObject();
        panel->nextLevelButton = nextLevel->gameObject();
        panel->gameManager = &manager;
        nextRoom->onClick().Add(panel, [panel] { panel->NextRoom(); });
        nextLevel->onClick().Add(panel, [panel] { panel->NextLevel(); });
    }
    for (engine::GameObject* other : {manager.gameOverPanel.get(), manager.pauseGamePanel.get()}) {
        if (!other || other->GetComponent<GameOverPanel>()) continue;
        auto* panel = other->AddComponent<GameOverPanel>();
        panel->gameManager = &manager;
    }
}

void GameOverPanel::OnEnable() {
    ChooseNextButton();
    ShowRoomProgress();
}

void GameOverPanel::ShowRoomProgress() {
    engine::GameObject* block = FindChild(*gameObject(), "RoomProgress");
    if (!block) return;
    const LevelManager* levels = LevelManager::Instance();
    const LevelSettingsData* level = levels ? levels->currentLevelSettingsData : nullptr;
    const bool won = static_cast<bool>(nextLevelButton);
    // One room has no progress to tell, and the level's last won room tells
    // its score there instead, as a lost Survival run does.
    const bool show = level && level->LevelMode == LevelSettingsData::Mode::Adventure &&
                      level->TotalRooms > 0 && (!won || levels->roomCount < level->TotalRooms);
    block->SetActive(show);
    if (!show) return;
    const std::int32_t rooms = level->TotalRooms + 1;
    const std::int32_t room = levels->roomCount + 1;
    const std::int32_t cleared = won ? room : room - 1;
    std::string pips;
    for (std::int32_t i = 0; i < rooms; ++i) {
        if (i > 0) pips += "  ";
        pips += i < cleared ? "\u25CF" : "\u25CB";
    }
    const std::string of = std::to_string(room) + " of " + std::to_string(rooms);
    for (size_t i = 0; i < block->childCount(); ++i) {
        engine::GameObject* child = block->child(i);
        auto* text = child->GetComponent<engine::Text>();
        if (!text) continue;
        if (child->name() == "Pips") SetTextIfChanged(text, pips);
        if (child->name() == "Caption")
            SetTextIfChanged(text, won ? "Room " + of + " cleared" : "Lost in room " + of);
    }
}

void GameOverPanel::ChooseNextButton() {
    if (!nextLevelButton) return;
    const LevelManager* levels = LevelManager::Instance();
    const bool moreRooms = levels && levels->currentLevelSettingsData &&
                           levels->roomCount < levels->currentLevelSettingsData->TotalRooms;
    if (nextRoomButton) nextRoomButton->SetActive(moreRooms);
    // On the last level of a chain the button would only repeat Menu: it stays hidden.
    const bool nextLevel = levels && levels->currentLevelSettingsData &&
                           LevelManager::IsPlayable(levels->currentLevelSettingsData->NextLevel);
    nextLevelButton->SetActive(!moreRooms && nextLevel);
    // Menu alone stands in the middle.
    if (!moreRooms && !nextLevel)
        if (engine::GameObject* menu = FindChild(*gameObject(), "Menu"))
            if (auto* rect = menu->GetComponent<engine::RectTransform>())
                rect->setAnchoredPosition({0.0f, rect->anchoredPosition().y});
    // The panel of a level's last room tells that the whole level is done.
    if (!moreRooms && levels && levels->currentLevelSettingsData)
        if (engine::GameObject* title = FindChild(*gameObject(), "Title"))
            if (auto* text = title->GetComponent<engine::Text>()) text->setText("<b>Victory!</b>");
}

void GameOverPanel::NextLevel() {
    if (LevelManager* levels = LevelManager::Instance())
        levels->NextLevel();
    else
        Selvo::SceneController::GoToScene(LevelManager::kMenuScene);
}

void GameOverPanel::NextRoom() {
    if (LevelManager* levels = LevelManager::Instance()) levels->NextRoom();
}

void GameOverPanel::OnClickPlayAgainButton() {
    Selvo::SceneController::Reload();
}

void GameOverPanel::OnClickMainMenuButton() {
    if (LevelManager* levels = LevelManager::Instance()) {
        levels->roomCount = 0;
        levels->currentLevelSettingsData = nullptr;
        levels->currentRoomData = nullptr;
    }
    Selvo::SceneController::GoToScene(LevelManager::kMenuScene);
}

void GameOverPanel::LateUpdate() {
    ShowLevelResult();
}

void GameOverPanel::SetTextIfChanged(engine::Text* text, const std::string& value) {
    if (text && text->text() != value) text->setText(value);
}

// The battle writes the last room's seconds once its score display has run (the
// score texts' parent shows then); a level of several rooms shows its own score,
// once the record log has ended when the score is a new best.
void GameOverPanel::ShowLevelResult() {
    if (!gameManager) return;
    const LevelManager* levels = LevelManager::Instance();
    if (!levels || !levels->currentLevelSettingsData) return;
    const LevelManager::LevelResult& result = levels->LastResult();
    if (!result.completed) return;
    engine::Text* score = gameManager->levelScoreText.get();
    if (!score || !score->transform()->parent() ||
        !score->transform()->parent()->gameObject()->activeInHierarchy())
        return;
    if (result.newBest && !BattleSetup::Host().LogRecordFinished()) return;
    const bool adventure =
        levels->currentLevelSettingsData->LevelMode == LevelSettingsData::Mode::Adventure;
    // A new best the server did not answer for has no rank yet: it waits in the
    // outbox (the menu marks it) and goes when the game is online again.
    const bool waiting = result.newBest && Player::LogRecordQueued;
    if (adventure && nextLevelButton) ShowAdventureResult(result, waiting);
    if (waiting) SetTextIfChanged(gameManager->levelRankText.get(), kRecordWaitingText);
}

void GameOverPanel::ShowAdventureResult(const LevelManager::LevelResult& result, bool waiting) {
    const LevelManager* levels = LevelManager::Instance();
    engine::Text* score = gameManager->levelScoreText.get();
    SetTextIfChanged(score, "Score\n" + std::to_string(result.score));
    SetTextIfChanged(
        gameManager->levelHighScoreText.get(),
        "High\n" + std::to_string(result.newBest ? result.score : result.previousBest));
    if (gameManager->newHighScoreText) gameManager->newHighScoreText->SetActive(result.newBest);
    if (waiting) return;
    const std::int32_t rank = levels->ReturnPlayerRank(result.newBest);
    SetTextIfChanged(gameManager->levelRankText.get(), "Rank\n" + std::to_string(rank));
    // A player who had no place on the board before this run and now leads it.
    if (gameManager->newLeaderText && rank == 1 && gameManager->lastRank <= 0)
        gameManager->newLeaderText->SetActive(true);
}

}  // namespace Korvane::Cryptsum

/*
 * Runs one event's entry in a list: it shows the widgets that fit the event's state and passes the
 * player's actions on. Setup comes first, since it stores the event data and the manager that
 * joining, level lookup and the popup rely on. EventJoined switches the entry to its joined look,
 * both from Setup and after a join.
 */
#include "events/EventButton.h"

#include <string>

#include <spdlog/spdlog.h>

#include "engine/SceneManager.h"
#include "events/EventsManager.h"
#include "levels/LevelManager.h"
#include "records/Scoreboard.h"

namespace {

void Show(engine::Ref<engine::GameObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}

}  // namespace

void EventButton::Setup(const EventData& eventData, EventsManager* eventsManager) {
    data = eventData;
    // Named after the event, so that tests and the autoplay find its entry.
    gameObject()->setName("Event_" + std::to_string(data.Id));
    if (eventNameText) eventNameText->setText(data.Name);
    if (data.JoinStatus == "Y") EventJoined();
    if (data.RunStatus != "Running" && data.RunStatus != "Completed") Show(scoreboardButton, false);
    manager = eventsManager;
    // An event without a code offers the plain join button, unless the player
    // has joined already (then the play button stands alone).
    if (data.Code.empty()) {
        Show(joinButton, false);
        Show(codeInputField, false);
        Show(joinButtonNoCode, data.JoinStatus != "Y");
    }
    // Has to come last: EventJoined hides any join widget shown above, then the play button it
    // reveals is disabled and labelled with the reason.
    if (data.RunStatus != "Running") {
        EventJoined();
        if (playButton) playButton->setInteractable(false);
        if (playButtonText)
            playButtonText->setText(data.RunStatus == "Completed" ? "Event Completed"
                                                                  : "Event has not started");
    }
}

// The coroutine runs on the manager and gets this button to report to. If no code was entered, an
// empty one is sent.
void EventButton::JoinEvent() {
    if (!manager) return;
    manager->StartCoroutine(manager->JoinEventRoutine(code.value_or(""), this, data.Id));
}

void EventButton::CodeInserted(const std::string& text) {
    code = text;
}

void EventButton::EventJoined() {
    if (feedbackText) feedbackText->setText("");
    if (playButton) playButton->gameObject()->SetActive(true);
    Show(joinButton, false);
    Show(joinButtonNoCode, false);
    Show(codeInputField, false);
}

void EventButton::EventJoinedError(const std::string& message) {
    if (feedbackText) feedbackText->setText(message);
}

// Parameter 0 holds the level name. The search does not stop at a match, so among levels of the
// same name the last wins.
Korvane::Cryptsum::LevelSettingsData* EventButton::FindLevel() const {
    const auto name = data.Params.find(0);
    if (name == data.Params.end() || !manager) return nullptr;
    Korvane::Cryptsum::LevelSettingsData* found = nullptr;
    for (Korvane::Cryptsum::LevelSettingsData* level : manager->levels)
        if (level && level->name == name->second) found = level;
    return found;
}

// The checks run left to right, so the level manager is asked only when both it and the level
// exist. Any failure ends in the same message and false.
bool EventButton::LoadLevel() {
    Korvane::Cryptsum::LevelSettingsData* level = FindLevel();
    auto* levels = Korvane::Cryptsum::LevelManager::Instance();
    if (!level || !levels || !levels->LoadLevel(level, data.Id)) {
        spdlog::warn("event {}: no playable level named \"{}\"", data.Id,
                     data.Params.count(0) ? data.Params.at(0) : std::string());
        if (feedbackText) feedbackText->setText(kNeedsNewerVersion);
        return false;
    }
    return true;
}

// The id is set before the load so that it is in place when the scoreboard scene starts.
void EventButton::GoToScoreboard() {
    Korvane::Cryptsum::Scoreboard::CurrentEventID = data.Id;
    engine::SceneManager::LoadScene(Korvane::Cryptsum::LevelManager::kScoreboardScene);
}

void EventButton::EventPopup() {
    if (manager) manager->OpenEventPopup(data);
}

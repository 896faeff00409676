/*
 * Plays one level through the game's own buttons and texts and writes the outcome as one JSON
 * line. The entry point seeds the game's draws when asked, then hands over to a Runner, which
 * moves the game on by stepping frames of a headless driver. The run waits for the menu and the
 * server session, opens the level by its button or through an event's entry, and then loops over
 * the rooms: bot, end panel, next room or result. Scores are read from the battle's texts, so they
 * must be taken before the menu is tapped and the battle scene goes.
 */
#include "levels/Autoplay.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <thread>

#include <spdlog/spdlog.h>
#include <nlohmann/json.hpp>

#include "battle/BattleBot.h"
#include "battle/GameManager.h"
#include "content/GameData.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/InputField.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/ScrollRect.h"
#include "engine/Text.h"
#include "framework/api/APIController.h"
#include "framework/web/WebController.h"
#include "levels/GameOverPanel.h"
#include "levels/LevelButton.h"
#include "levels/LevelManager.h"
#include "platform/headless/HeadlessDriver.h"
#include "questions/GameRandom.h"
#include "records/Player.h"
#include "services/presentation/DanceMummyButton.h"

namespace Korvane::Cryptsum {

namespace {

using Json = nlohmann::ordered_json;

// A request to the server is on its way: the exchange runs in real time, so the
// fixed-step frames must leave it some.
bool NetworkBusy() {
    // An uninitialized session counts as busy only when there is an APIController to open one.
    if (engine::FindObjectOfType<Selvo::APIController>() &&
        !Selvo::APIController::IsAppSessionInitialized)
        return true;
    for (Selvo::WebController* web : engine::FindObjectsOfType<Selvo::WebController>())
        for (const auto& [name, request] : web->requestLog)
            if (request && !request->isComplete()) return true;
    return false;
}

class Runner {
  public:
    // The options are copied, while the driver works on the caller's engine, which must outlive
    // the Runner.
    Runner(engine::Engine& engine, const Autoplay::AutoplayOptions& options)
        : driver_(engine), options_(options) {}

    int Run(std::ostream& out);

  private:
    void Frame() {
        driver_.StepFrame();
        // Stepped frames use up game time without waiting for real time: a 30 second wait is only
        // 1800 frames and could run out before a server answers. The sleep stretches it to at
        // least 3.6 real seconds while a request is open.
        if (NetworkBusy()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Steps frames until the condition holds; false after `seconds` of game time.
    bool StepUntil(const std::function<bool()>& condition, double seconds) {
        // The limit is game time, not real time. The condition is tested before the first frame,
        // so one that already holds succeeds at once, even with zero or negative seconds left. A
        // quit request ends the wait as a failure too.
        const double end = driver_.secondsStepped() + seconds;
        while (!condition()) {
            if (driver_.secondsStepped() >= end || driver_.engine().quitRequested()) return false;
            Frame();
        }
        return true;
    }
    static bool SceneIs(const char* name) {
        return engine::SceneManager::GetActiveScene().name() == name;
    }
    // Taps at the element's centre on the screen, so the element has to be in view first. The two
    // frames let the game react before the caller looks at the result; they pass even when there
    // is no rect to tap.
    void Tap(engine::Component& element) {
        if (auto* rect = element.GetComponent<engine::RectTransform>())
            driver_.Tap(BattleBot::ScreenCenter(*rect));
        driver_.StepFrames(2);
    }
    // The first menu of the program opens on the marching mummies: "Show Menu"
    // brings the menu, as a player would tap it.
    void ShowMenu() {
        for (DanceMummyButton* dance : engine::FindObjectsOfType<DanceMummyButton>())
            if (dance->showingDance) Tap(*dance);
    }
    // Drags the level list, as a finger would, until the element is inside it.
    void ScrollIntoView(engine::Component& element);
    bool Matches(const LevelSettingsData& level) const;
    LevelButton* FindButton() const;
    // The level's button, tapping its mode's tab first when the button is hidden.
    LevelButton* ShowButton();
    int Fail(std::ostream& out, const std::string& error) const;
    // Opens the Events tab and joins the event as a player would; the play
    // button once joined, else none with `joined` false and the entry's message
    // in `error`.
    engine::Button* JoinEvent(bool& joined, std::string& error);

    engine::headless::HeadlessDriver driver_;
    Autoplay::AutoplayOptions options_;
};

// An exact asset name matches in any mode; a number matches Adventure levels only. The whole text
// must be the number: "12" gives Id 12, while "12a" stops at the "a" and matches nothing. The
// empty text needs its own test, since strtol leaves end on its terminator and would yield Id 0.
bool Runner::Matches(const LevelSettingsData& level) const {
    if (level.name == options_.level) return true;
    char* end = nullptr;
    const long id = std::strtol(options_.level.c_str(), &end, 10);
    return end && *end == '\0' && !options_.level.empty() &&
           level.LevelMode == LevelSettingsData::Mode::Adventure && level.Id == id;
}

LevelButton* Runner::FindButton() const {
    for (LevelButton* button : engine::FindObjectsOfType<LevelButton>())
        if (button->level && Matches(*button->level)) return button;
    return nullptr;
}

void Runner::ScrollIntoView(engine::Component& element) {
    auto* rect = element.GetComponent<engine::RectTransform>();
    engine::ScrollRect* scroll = nullptr;
    // The nearest ScrollRect above the element is the one to drag; an element outside any list
    // needs no scrolling and is left alone.
    for (engine::Transform* t = element.transform()->parent(); t && !scroll; t = t->parent())
        scroll = t->GetComponent<engine::ScrollRect>();
    if (!rect || !scroll || !scroll->viewport()) return;
    const engine::Rect view = scroll->viewport()->screenRect();
    // One drag moves at most 80% of the view's height, so a far card takes several. The count
    // bounds the loop when the list cannot scroll any further.
    for (int i = 0; i < 40; ++i) {
        const engine::Rect card = rect->screenRect();
        float shift = 0.0f;  // how far the content must move up (+) or down (-)
        // With a view from 200 to 1200 and a card whose bottom is at 50, the shift is 160, which
        // puts the bottom at 210, 10 inside the edge. A bottom at -1000 would need 1210 and is cut
        // to 800 for this drag.
        if (card.yMin() < view.yMin())
            shift = std::min(view.yMin() - card.yMin() + 10.0f, view.height * 0.8f);
        else if (card.yMax() > view.yMax())
            shift = -std::min(card.yMax() - view.yMax() + 10.0f, view.height * 0.8f);
        else
            return;
        // The drag is centred on the view: a shift of 800 in a view 1000 high runs from 400 below
        // the centre to 400 above it, so both ends stay inside the list.
        const glm::vec2 from{view.center().x, view.center().y - shift * 0.5f};
        const glm::vec2 to{from.x, from.y + shift};
        driver_.PointerDown(from);
        driver_.StepFrame();
        // The finger travels over eight frames, an eighth of the way in each; a shift of 160 moves
        // 20 per frame.
        for (int step = 1; step <= 8; ++step) {
            driver_.PointerMove(from + (to - from) * (static_cast<float>(step) / 8.0f));
            driver_.StepFrame();
        }
        driver_.PointerUp(to);
        driver_.StepFrames(30);  // the list settles
    }
}

LevelButton* Runner::ShowButton() {
    ShowMenu();
    if (LevelButton* button = FindButton()) {
        ScrollIntoView(*button);
        return button;
    }
    const GameData* data = GameData::Shared();
    if (!data) return nullptr;
    // The first level that matches decides the tab, whose button is named after the mode with
    // "Tab" added. Only that one tab is tapped, then the button is looked up again.
    for (const auto& level : data->Levels()) {
        if (!Matches(*level)) continue;
        const std::string tab = std::string(LevelSettingsData::ModeName(level->LevelMode)) + "Tab";
        for (engine::Button* b : engine::FindObjectsOfType<engine::Button>())
            if (b->gameObject()->name() == tab) {
                Tap(*b);
                break;
            }
        break;
    }
    driver_.StepFrames(2);
    LevelButton* button = FindButton();
    if (button) ScrollIntoView(*button);
    return button;
}

namespace {

// Searches upwards from the buttons, so it finds an object only if that object is a button or has
// one somewhere below it. An event's entry is found this way through the buttons inside it.
engine::GameObject* FindNamed(const std::string& name) {
    for (engine::Button* b : engine::FindObjectsOfType<engine::Button>())
        for (engine::Transform* t = b->transform(); t; t = t->parent())
            if (t->gameObject()->name() == name) return t->gameObject();
    return nullptr;
}

// Looks at direct children only, and returns hidden ones too: JoinEvent needs the Play object
// while it is still inactive.
engine::GameObject* ChildNamed(engine::GameObject& parent, const std::string& name) {
    for (size_t i = 0; i < parent.childCount(); ++i)
        if (parent.child(i)->name() == name) return parent.child(i);
    return nullptr;
}

}  // namespace

// An entry's state is read from which of its children are active: Play once joined, Code when a
// code is asked for, and Join or JoinNoCode as the button to tap.
engine::Button* Runner::JoinEvent(bool& joined, std::string& error) {
    joined = false;
    ShowMenu();
    for (engine::Button* b : engine::FindObjectsOfType<engine::Button>())
        if (b->gameObject()->name() == "EventsTab") {
            Tap(*b);
            break;
        }
    const std::string name = "Event_" + std::to_string(options_.eventId);
    engine::GameObject* entry = nullptr;
    // An idle network ends the wait as well, so an event that is not listed does not cost the full
    // 30 seconds. This relies on the list's request being under way once Tap's two frames are
    // over.
    StepUntil(
        [&] {
            entry = FindNamed(name);
            return entry != nullptr || !NetworkBusy();
        },
        30.0);
    driver_.StepFrames(2);
    // Looked up afresh, because the list may have been built or rebuilt during the last frames.
    entry = FindNamed(name);
    if (!entry) {
        error = "the events list shows no such event";
        return nullptr;
    }
    engine::GameObject* playObject = ChildNamed(*entry, "Play");
    engine::GameObject* feedback = ChildNamed(*entry, "Feedback");
    auto* play = playObject ? playObject->GetComponent<engine::Button>() : nullptr;
    auto message = [feedback] {
        auto* text = feedback ? feedback->GetComponent<engine::Text>() : nullptr;
        return text ? text->text() : std::string();
    };
    if (!play) {
        error = "the event's entry has no play button";
        return nullptr;
    }
    // An active Play means the event was joined earlier, and the join steps are skipped.
    if (!playObject->activeSelf()) {
        engine::GameObject* code = ChildNamed(*entry, "Code");
        engine::GameObject* join = ChildNamed(*entry, "Join");
        if (code && code->activeSelf()) {
            if (auto* field = code->GetComponent<engine::InputField>())
                field->setText(options_.eventCode);
        } else {
            join = ChildNamed(*entry, "JoinNoCode");
        }
        if (join && join->activeSelf()) {
            ScrollIntoView(*join->transform());
            Tap(*join->GetComponent<engine::Button>());
        }
        // The answer has come when the request is done (an earlier refusal's
        // text may still show).
        StepUntil([&] { return playObject->activeSelf() || !NetworkBusy(); }, 30.0);
    }
    if (!playObject->activeSelf()) {
        error = message().empty() ? std::string("the event was not joined") : message();
        return nullptr;
    }
    // From here on joined stays true even when no button is returned, which lets Run tell an event
    // that is not running from a refused join.
    joined = true;
    if (!play->interactable()) {
        error = "the event is not running";
        return nullptr;
    }
    ScrollIntoView(*play);
    return play;
}

// Builds a line of its own, so whatever Run had gathered in its line is dropped. The level is
// given as the caller wrote it, not as the asset's name.
int Runner::Fail(std::ostream& out, const std::string& error) const {
    Json line;
    if (options_.eventId > 0) line["event"] = options_.eventId;
    line["level"] = options_.level;
    line["error"] = error;
    out << line.dump() << std::endl;
    return 1;
}

int Runner::Run(std::ostream& out) {
    // The menu, as the game opens on it.
    if (!StepUntil([] { return SceneIs(LevelManager::kMenuScene); }, 120.0))
        return Fail(out, "the main menu did not open");
    // A person looks at the menu for a moment: the server session opens and the
    // profile loads before the first tap (given up on after a while offline).
    StepUntil(
        [] {
            const Player* profile = engine::FindObjectOfType<Player>();
            const bool session = !engine::FindObjectOfType<Selvo::APIController>() ||
                                 Selvo::APIController::IsAppSessionInitialized;
            // Without an APIController or a Player object there is nothing to wait for, so each
            // counts as ready.
            return session && (!profile || profile->IsLoaded) && !NetworkBusy();
        },
        30.0);
    driver_.StepFrames(2);

    Json line;
    bool survival = false;
    if (options_.eventId > 0) {
        bool joined = false;
        std::string error;
        engine::Button* play = JoinEvent(joined, error);
        line["event"] = options_.eventId;
        line["joined"] = joined;
        // Returns 0 when the event was not joined and 1 when it was joined but cannot be played;
        // the line holds the error in both cases.
        if (!play) {
            line["error"] = error;
            out << line.dump() << std::endl;
            return joined ? 1 : 0;
        }
        Tap(*play);
        if (!StepUntil(
                [] { return SceneIs(LevelManager::kBattleScene) && GameManager::Instance(); },
                10.0)) {
            engine::GameObject* entry = FindNamed("Event_" + std::to_string(options_.eventId));
            engine::GameObject* feedback = entry ? ChildNamed(*entry, "Feedback") : nullptr;
            auto* text = feedback ? feedback->GetComponent<engine::Text>() : nullptr;
            line["error"] = text && !text->text().empty() ? text->text()
                                                          : std::string("the level did not start");
            out << line.dump() << std::endl;
            return 1;
        }
        // An event brings its own level, so name and mode come from the LevelManager once the
        // battle is up, not from the options.
        const LevelSettingsData* level = LevelManager::Instance()->currentLevelSettingsData;
        line["level"] = level ? level->name : std::string();
        survival = level && level->LevelMode == LevelSettingsData::Mode::Survival;
    } else {
        // The level's button, on its tab.
        const GameData* data = GameData::Shared();
        // Checked against the game data before anything is tapped, so an unknown name gets a
        // different error from a level whose button is missing.
        bool known = false;
        if (data)
            for (const auto& candidate : data->Levels()) known = known || Matches(*candidate);
        if (!known) return Fail(out, "no such level");
        LevelButton* button = ShowButton();
        if (!button) return Fail(out, "the menu shows no button for the level");
        line["level"] = button->level->name;
        // The button goes with the menu once tapped; keep what is needed of its level.
        survival = button->level->LevelMode == LevelSettingsData::Mode::Survival;
        if (!button->IsUsable()) return Fail(out, "the level is locked");
        Tap(*button->button);
        if (!StepUntil(
                [] { return SceneIs(LevelManager::kBattleScene) && GameManager::Instance(); },
                10.0))
            return Fail(out, "the level did not start");
    }
    BattleBot::Options botOptions;
    botOptions.digitDelay = options_.digitDelay;
    botOptions.errorRate = options_.errorRate;
    botOptions.seed = options_.seed;
    BattleBot bot(driver_, botOptions);

    int rooms = 0;
    bool completed = false;
    std::int32_t score = 0;
    std::int32_t rank = 0;
    bool newBest = false;
    // One deadline covers the play of all rooms together, counted from the battle's start. The
    // waits for panels and scenes have their own limits.
    const double deadline = driver_.secondsStepped() + options_.maxSeconds;

    for (;;) {
        // Fetched anew for each room, since loading the next room replaces the manager.
        GameManager* manager = GameManager::Instance();
        double playFor = deadline - driver_.secondsStepped();
        if (survival) playFor = std::min(playFor, options_.survivalSeconds);
        BattleOutcome outcome = bot.Play(playFor);
        // With the default options the bot plays 300 seconds, and the monsters then have what
        // remains of the 3600 to end the run.
        if (!outcome.finished && survival) {
            // The bot stops answering: the monsters reach the finish (through the
            // sudden death's countdown) and the run is lost.
            StepUntil([] { return BattleSetup::Outcome().finished; },
                      deadline - driver_.secondsStepped());
            outcome = BattleSetup::Outcome();
        }
        if (!outcome.finished) return Fail(out, "the run did not end in time");
        ++rooms;
        // The next room loads under the same scene name. Only this reference turning empty shows
        // that the old room is gone; without it the wait below would succeed at once on the old
        // manager.
        engine::Ref<GameManager> current = manager;
        engine::GameObject* panel =
            outcome.won ? manager->gameWinPanel.get() : manager->gameOverPanel.get();
        if (!panel || !StepUntil([panel] { return panel->activeInHierarchy(); }, 30.0))
            return Fail(out, "no end panel showed");
        driver_.StepFrames(2);

        GameOverPanel* buttons = panel->GetComponent<GameOverPanel>();
        // GameOverPanel activates this button in OnEnable, so it says nothing before the panel has
        // been shown. Only the win panel has one.
        const bool moreRooms = outcome.won && buttons && buttons->nextRoomButton &&
                               buttons->nextRoomButton->activeSelf();
        if (moreRooms) {
            Tap(*buttons->nextRoomButton->GetComponent<engine::Button>());
            if (!StepUntil(
                    [&current] {
                        return !current && GameManager::Instance() &&
                               SceneIs(LevelManager::kBattleScene);
                    },
                    10.0))
                return Fail(out, "the next room did not load");
            continue;
        }

        // The level is over (won, or a Survival run lost) or an Adventure room was
        // lost: wait for the score display when there is one, then read it.
        const bool scored = outcome.won || LevelManager::Instance()->LastResult().completed;
        // When this is false, completed stays false and score and rank stay 0, yet the run still
        // ends normally with a full line.
        if (scored) {
            engine::Text* scoreText = manager->levelScoreText.get();
            // On a new best, GameOverPanel holds back the level's own score and rank until the
            // record log has ended, so reading earlier would give the last room's figures.
            const bool waitForRecord = LevelManager::Instance()->LastResult().newBest;
            StepUntil(
                [scoreText, waitForRecord] {
                    const bool shown =
                        scoreText && scoreText->transform()->parent() &&
                        scoreText->transform()->parent()->gameObject()->activeInHierarchy();
                    return shown && (!waitForRecord || BattleSetup::Host().LogRecordFinished());
                },
                60.0);
            // Lets the panel's LateUpdate replace the battle's texts with the level's result
            // before they are read.
            driver_.StepFrames(3);
            // Takes the number after the first line break: "Score\n1250" gives 1250. A missing
            // text, one without a break, or a second line that does not start with a number gives
            // 0.
            auto number = [](const engine::Text* text) {
                if (!text) return 0;
                const std::string& value = text->text();
                const auto at = value.find('\n');
                return at == std::string::npos ? 0 : std::atoi(value.c_str() + at + 1);
            };
            completed = true;
            score = number(manager->levelScoreText.get());
            rank = number(manager->levelRankText.get());
            newBest = manager->newHighScoreText && manager->newHighScoreText->activeSelf();
        }
        engine::Button* menu = nullptr;
        for (size_t i = 0; i < panel->childCount(); ++i)
            if (panel->child(i)->name() == "Menu")
                menu = panel->child(i)->GetComponent<engine::Button>();
        // Without a Menu button the panel's handler is called directly; with neither, the wait for
        // the menu below fails and reports it.
        if (menu)
            Tap(*menu);
        else if (buttons)
            buttons->OnClickMainMenuButton();
        break;
    }

    if (!StepUntil([] { return SceneIs(LevelManager::kMenuScene); }, 10.0))
        return Fail(out, "the menu did not come back");
    driver_.StepFrames(2);
    // The stars as the menu shows them, once the profile has the new best.
    std::int32_t stars = 0;
    // An event run does not look for a level button and reports 0 stars.
    if (options_.eventId <= 0)
        if (LevelButton* shown = ShowButton()) stars = shown->ShownStars();
    // A negative star count is reported as 0.
    if (stars < 0) stars = 0;

    // The ordered JSON type keeps the fields in the order they are set, after the event and level
    // fields added earlier.
    line["completed"] = completed;
    line["rooms"] = rooms;
    line["score"] = score;
    line["stars"] = stars;
    line["newBest"] = newBest;
    line["rank"] = rank;
    out << line.dump() << std::endl;
    return 0;
}

}  // namespace

int Autoplay::Run(engine::Engine& engine, const AutoplayOptions& options, std::ostream& out) {
    // Seeding comes before the first stepped frame, so the draws made during the run follow from
    // the seed. The bot's mistakes have a separate seed.
    if (options.gameSeed != 0) GameRandom::Seed(options.gameSeed);
    Runner runner(engine, options);
    return runner.Run(out);
}

}  // namespace Korvane::Cryptsum

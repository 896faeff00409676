/*
 * Checks the events screen from the server's answer to the visible controls, and the text of its
 * status lines. The fixture builds a manager with a template for its entries, and a test sets the
 * server function before stepping the harness, which is when the manager asks for its list. Rows
 * pass through EventData::FromRow into an entry's Setup, either by way of the manager's list or
 * directly on an entry made by hand. Requests are answered while frames run, so the tests wait for
 * a visible result before they check it. The time tests need no screen and call the manager's
 * static functions under a chosen time zone.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Text.h"
#include "events/EventButton.h"
#include "events/EventsManager.h"
#include "framework/api/APIController.h"
#include "records/RecordsFixture.h"

namespace Korvane::Cryptsum::testing {
namespace {

// The events screen on a scripted server: a manager whose entry template is
// plain objects named like the real entry's controls.
class Events : public RecordsFixture {
  protected:
    // The manager is created after Launch and has its parent, message and template before the
    // first frame a test steps. The message starts hidden, so finding it active later means the
    // manager showed it.
    void SetUp() override {
        RecordsFixture::SetUp();
        Launch();
        engine::GameObject* screen = engine::GameObject::Create("Events");
        manager = screen->AddComponent<EventsManager>();
        manager->eventsParent = engine::GameObject::Create("List", screen->transform());
        manager->noEventsMessage = engine::GameObject::Create("NoEvents", screen->transform());
        manager->noEventsMessage->SetActive(false);
        manager->eventTemplate = [](engine::Transform* parent) { return MakeEntry(parent); };
    }

    // Starts with the no-code join button and the play button off and the other controls left on.
    // Setup therefore has to switch controls both ways to reach the states the tests expect.
    static EventButton* MakeEntry(engine::Transform* parent) {
        engine::GameObject* row = engine::GameObject::Create("Event", parent);
        auto* entry = row->AddComponent<EventButton>();
        auto part = [row](const char* name) {
            return engine::GameObject::Create(name, row->transform());
        };
        entry->eventNameText = part("Name")->AddComponent<engine::Text>();
        entry->feedbackText = part("Feedback")->AddComponent<engine::Text>();
        entry->joinButton = part("Join");
        entry->joinButtonNoCode = part("JoinNoCode");
        entry->joinButtonNoCode->SetActive(false);
        entry->scoreboardButton = part("Board");
        entry->codeInputField = part("Code");
        engine::GameObject* play = part("Play");
        entry->playButton = play->AddComponent<engine::Button>();
        entry->playButtonText =
            engine::GameObject::Create("Label", play->transform())->AddComponent<engine::Text>();
        entry->playButtonText->setText("Play");
        play->SetActive(false);
        return entry;
    }

    // A server row for an event without an end (TimeEnd 0), by default with no code and not
    // joined. Row(4, "Running") is named "Event 4" and points at the level "Adventure_1".
    static Json Row(int id, const std::string& run, const std::string& code = "",
                    const std::string& joined = "N") {
        return Json{{"Id", id},          {"Name", "Event " + std::to_string(id)},
                    {"Code", code},      {"TimeStart", 1000},
                    {"TimeEnd", 0},      {"Params", Json::array({"Adventure_1"})},
                    {"RunStatus", run},  {"JoinStatus", joined},
                    {"Description", "d"}};
    }

    // Lets the manager start and list; true once it has.
    bool Listed() {
        // Gives up at the limit of 100 and returns false, so callers assert it before they index
        // the list.
        return harness.StepUntil([&] { return manager->IsListed(); }, 100);
    }

    EventsManager* manager = nullptr;
};

// What an entry shows for each run status, with and without a code, joined or not.
TEST_F(Events, AnEntryShowsTheControlsOfItsRunStatusCodeAndJoinStatus) {
    // The first three fields are the row's input, the rest what the entry must show. play is
    // whether the button is visible and playable whether it can be pressed: a running event not
    // yet joined hides a button that is already enabled.
    struct Case {
        const char* run;
        const char* code;
        const char* joined;
        bool join, joinNoCode, codeField, play, playable, board;
        const char* playText;
    };
    // For a running event the join status decides first, and the code only picks between the two
    // ways to join. Completed and pending events ignore both and use the play button as a disabled
    // label. An empty status reads as not started, and the scoreboard is offered once an event has
    // started.
    const Case cases[] = {
        {"Running", "abc", "N", true, false, true, false, true, true, "Play"},
        {"Running", "", "N", false, true, false, false, true, true, "Play"},
        {"Running", "abc", "Y", false, false, false, true, true, true, "Play"},
        {"Running", "", "Y", false, false, false, true, true, true, "Play"},
        {"Completed", "abc", "N", false, false, false, true, false, true, "Event Completed"},
        {"Completed", "", "Y", false, false, false, true, false, true, "Event Completed"},
        {"Pending", "abc", "N", false, false, false, true, false, false, "Event has not started"},
        {"", "", "Y", false, false, false, true, false, false, "Event has not started"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.run) + " code=" + c.code + " joined=" + c.joined);
        // A fresh entry per case, so that no control keeps its state from the case before.
        EventButton* entry = MakeEntry(manager->eventsParent->transform());
        entry->Setup(EventData::FromRow(Row(4, c.run, c.code, c.joined)), manager);
        EXPECT_EQ(entry->eventNameText->text(), "Event 4");
        EXPECT_EQ(entry->joinButton->activeSelf(), c.join);
        EXPECT_EQ(entry->joinButtonNoCode->activeSelf(), c.joinNoCode);
        EXPECT_EQ(entry->codeInputField->activeSelf(), c.codeField);
        EXPECT_EQ(entry->playButton->gameObject()->activeSelf(), c.play);
        EXPECT_EQ(entry->playButton->interactable(), c.playable);
        EXPECT_EQ(entry->scoreboardButton->activeSelf(), c.board);
        EXPECT_EQ(entry->playButtonText->text(), c.playText);
    }
}

// The list makes one entry per row in order; an empty list, an answer without a
// payload and no answer at all each show the no-events message instead.
TEST_F(Events, TheListHasAnEntryPerEventOrTheNoEventsMessage) {
    // The server function captures mode by reference, so changing it changes the next answer
    // without a new function.
    std::string mode = "two";
    server = [&](const std::string& task, const Selvo::WebForm&) -> Json {
        if (task != "FetchEvents") return Ok();
        if (mode == "two") return Ok(Json::array({Row(1, "Running"), Row(2, "Completed")}));
        if (mode == "empty") return Ok(Json::array());
        if (mode == "no payload") return Ok();
        // "none" matches no branch above and ends here; a null answer stands for no answer at all.
        return nullptr;
    };
    ASSERT_TRUE(Listed());
    ASSERT_EQ(manager->eventsList.size(), 2u);
    EXPECT_EQ(manager->eventsList[0]->data.Id, 1);
    EXPECT_EQ(manager->eventsList[1]->data.Id, 2);
    EXPECT_EQ(manager->eventsList[0]->data.Params.at(0), "Adventure_1");
    EXPECT_FALSE(manager->noEventsMessage->activeSelf());

    for (const char* m : {"empty", "no payload", "none"}) {
        SCOPED_TRACE(m);
        mode = m;
        manager->Refresh();
        // If the manager still counted as listed from the pass before, this wait could end at once
        // and the checks below would see the old list.
        ASSERT_TRUE(Listed());
        EXPECT_TRUE(manager->eventsList.empty());
        // The rows must be gone from the screen as well, not just from the manager's list.
        EXPECT_EQ(manager->eventsParent->childCount(), 0u);
        EXPECT_TRUE(manager->noEventsMessage->activeSelf());
    }
    // A refresh with events again hides the message.
    mode = "two";
    manager->Refresh();
    ASSERT_TRUE(Listed());
    EXPECT_EQ(manager->eventsList.size(), 2u);
    EXPECT_FALSE(manager->noEventsMessage->activeSelf());
    // One fetch for the first list, three for the empty modes and one for the last refresh; a
    // retry after a missing answer would raise the count.
    EXPECT_EQ(Sent("FetchEvents"), 5u);
}

// An expired session is renewed once and the list is asked for again.
TEST_F(Events, AnExpiredSessionIsRenewedOnceAndTheListFetchedAgain) {
    Selvo::PlayerController::Set("passcode", "0123456789abcdef");
    auto* api = player->gameObject()->AddComponent<Selvo::APIController>();
    api->baseAPIURL = "http://api.test/api?v=1";
    // Only the first fetch is refused. The flag lets the second through, so the list can fill only
    // if the manager asks again.
    bool refused = false;
    server = [&](const std::string& task, const Selvo::WebForm&) -> Json {
        if (task == "Authorize") return Ok({{"SessionId", 7}, {"AppUserId", 3}});
        if (task == "FetchEvents") {
            if (!refused) {
                refused = true;
                return Fail("Not Authorized");
            }
            return Ok(Json::array({Row(3, "Running")}));
        }
        return Ok();
    };
    // This path holds a renewal and a second fetch, so it gets a higher limit than Listed.
    ASSERT_TRUE(harness.StepUntil([&] { return manager->IsListed(); }, 300));
    // One refused and one served; a further fetch after the good answer would show here.
    EXPECT_EQ(Sent("FetchEvents"), 2u);
    ASSERT_EQ(manager->eventsList.size(), 1u);
    EXPECT_EQ(manager->eventsList[0]->data.Id, 3);
    EXPECT_FALSE(manager->noEventsMessage->activeSelf());
}

// The typed code travels as one value, whatever it holds; a refusal shows the
// server's text as it is and keeps the entry (and what was typed) for another
// try; no answer leaves the entry as it was; a good code joins.
TEST_F(Events, JoiningSendsTheCodeAsItIsAndShowsTheServersRefusal) {
    // Unencoded, the "&" would end the value early and start a second parameter.
    const std::string typed = "my code & more=yes";
    // "refuse" turns down any code, "none" gives no answer, and any other value compares the code
    // with "secret".
    std::string answer = "refuse";
    server = [&](const std::string& task, const Selvo::WebForm& query) -> Json {
        if (task == "FetchEvents") return Ok(Json::array({Row(5, "Running", "secret")}));
        if (task != "SubscribeUserToEvent") return Ok();
        if (answer == "none") return nullptr;
        if (answer == "refuse" || query.Get("Code") != "secret")
            return Fail("Wrong code: try again, or ask the organiser");
        return Ok();
    };
    ASSERT_TRUE(Listed());
    ASSERT_EQ(manager->eventsList.size(), 1u);
    EventButton* entry = manager->eventsList[0].get();
    entry->CodeInserted(typed);
    entry->JoinEvent();
    // The refusal arrives some frames after JoinEvent, and the feedback text is the first sign of
    // it.
    ASSERT_TRUE(harness.StepUntil([&] { return !entry->feedbackText->text().empty(); }, 100));
    const auto queries = Queries("SubscribeUserToEvent");
    ASSERT_EQ(queries.size(), 1u);
    EXPECT_EQ(queries[0].Get("Code"), typed);
    EXPECT_EQ(queries[0].Get("EventId"), "5");
    EXPECT_EQ(entry->feedbackText->text(), "Wrong code: try again, or ask the organiser");
    // The typed code has to survive the refusal, because the next JoinEvent is called without
    // inserting it again.
    EXPECT_EQ(entry->code, typed);
    EXPECT_TRUE(entry->codeInputField->activeSelf());
    EXPECT_FALSE(entry->playButton->gameObject()->activeSelf());

    answer = "none";
    entry->JoinEvent();
    // No answer changes nothing that could be waited for, so a fixed number of frames runs. The
    // query count then proves that the second request did go out.
    Frames(10);
    EXPECT_EQ(Queries("SubscribeUserToEvent").size(), 2u);
    EXPECT_TRUE(entry->codeInputField->activeSelf());
    EXPECT_EQ(entry->feedbackText->text(), "Wrong code: try again, or ask the organiser");

    answer = "check";
    entry->CodeInserted("secret");
    entry->JoinEvent();
    ASSERT_TRUE(
        harness.StepUntil([&] { return entry->playButton->gameObject()->activeSelf(); }, 100));
    // A successful join also has to clear the refusal left from the first try.
    EXPECT_TRUE(entry->feedbackText->text().empty());
    EXPECT_FALSE(entry->codeInputField->activeSelf());
    EXPECT_FALSE(entry->joinButton->activeSelf());
}

// The event's level is the last level named like Params[0]; with none, the play
// action says the game is too old and starts nothing.
TEST_F(Events, TheLaterOfTwoLevelsNamedLikeTheEventIsPlayedAndNoneIsSaid) {
    // The manager is given plain pointers to these locals, so they have to outlive its use of the
    // list.
    LevelSettingsData first, other, second;
    first.name = "Adventure_1";
    other.name = "Adventure_2";
    second.name = "Adventure_1";
    manager->levels = {&first, &other, &second};
    EventButton* entry = MakeEntry(manager->eventsParent->transform());
    entry->Setup(EventData::FromRow(Row(6, "Running", "", "Y")), manager);
    // The two names are equal, so the address is what tells the later level from the first.
    EXPECT_EQ(entry->FindLevel(), &second);

    // The entry is not set up again, so FindLevel has to search the manager's current levels, not
    // a result kept from Setup.
    manager->levels = {&other};
    EXPECT_EQ(entry->FindLevel(), nullptr);
    EXPECT_FALSE(entry->LoadLevel());
    EXPECT_EQ(entry->feedbackText->text(), EventButton::kNeedsNewerVersion);

    // With an empty Params there is no first name to look up, and FindLevel must answer null
    // without reading one.
    Json noParams = Row(7, "Running", "", "Y");
    noParams["Params"] = Json::array();
    entry->Setup(EventData::FromRow(noParams), manager);
    EXPECT_EQ(entry->FindLevel(), nullptr);
}

// The popup's status lines: local time with the zone's name, how far off the
// start and the end are, and "Ongoing" for an event without an end.
TEST(EventTimes, StatusLinesShowLocalTimesTheDistanceAndOngoing) {
    // The value is copied because setenv may invalidate the pointer getenv returned. After that,
    // saved only tells whether TZ was set.
    const char* saved = std::getenv("TZ");
    const std::string before = saved ? saved : "";
    setenv("TZ", "UTC", 1);
    // tzset makes the C library take up the changed TZ; it is needed after every change here.
    tzset();
    EventData event;
    event.RunStatus = "Pending";
    event.TimeStart = 1'700'000'000;  // Nov 14 2023, 22:13 UTC
    event.TimeEnd = 0;
    // 7500 seconds before the start, which the line below shows as 2 h 5 min.
    const std::int64_t now = event.TimeStart - (2 * 3600 + 5 * 60);
    EXPECT_EQ(EventsManager::StatusLines(event, now),
              "Run Status: Pending\nStart Time: Nov 14, 22:13 UTC (starts in 2 h 5 min)\n"
              "End Time: Ongoing");
    // A negative end counts as no end, just like 0.
    event.TimeEnd = -5;
    EXPECT_NE(EventsManager::StatusLines(event, now).find("End Time: Ongoing"), std::string::npos);
    event.TimeEnd = event.TimeStart + 3 * 86400;
    EXPECT_NE(EventsManager::StatusLines(event, event.TimeStart)
                  .find("End Time: Nov 17, 22:13 UTC (ends in 3 days)"),
              std::string::npos);
    // The time is 100 and now is 340, so the moment lies 240 seconds back: 4 minutes, with "ends"
    // turned into "ended".
    EXPECT_EQ(EventsManager::Relative("ends", 100, 100 + 240), "ended 4 min ago");

    // Another zone shows its own time and abbreviation, not a fixed label.
    setenv("TZ", "EST5EDT", 1);
    tzset();
    // In November this zone is on standard time, five hours behind UTC, so 22:13 becomes 17:13 and
    // the name is EST, not EDT.
    EXPECT_EQ(EventsManager::FormatTime(1'700'000'000), "Nov 14, 17:13 EST");
    // TZ belongs to the whole process, so later tests would inherit the change. The checks above
    // are EXPECTs, which carry on after a failure and still reach this. An unset TZ is removed
    // again, since an empty value does not mean the same.
    if (saved)
        setenv("TZ", before.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

}  // namespace
}  // namespace Korvane::Cryptsum::testing

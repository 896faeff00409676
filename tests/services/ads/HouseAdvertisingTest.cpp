/*
 * Checks the built-in advert provider from loading a card to closing it, and the reader that turns
 * the card file into a deck. The provider tests create an advert, write its notifications to a log
 * and then work the overlay through taps, the Escape key and stepped time, comparing the log with
 * what is on screen. A recording browser takes the links that a click opens. The layout test
 * measures the overlay at two screen sizes, and the reader tests need neither scene nor fixture.
 */
#include "services/ads/house/HouseAdvertising.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "content/AssetPaths.h"
#include "engine/Browser.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/RecordingDeviceServices.h"
#include "engine/RectTransform.h"
#include "engine/SceneManager.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "services/ads/house/HouseAdCards.h"
#include "services/ads/house/HouseAdOverlay.h"
#include "support/SceneHarness.h"
#include "support/UiHarness.h"

namespace {

using engine::Rect;

// The id runs through title, text and link, so a log line or an opened link tells which card it
// came from.
HouseAdCard Card(const std::string& id) {
    return {
        id, "Tip", "\u2726", "Title " + id, "Text of " + id, "More", "https://example.org/" + id};
}

// Writes down every notification of one advert as "what card".
void Listen(InterstitialAd& ad, std::vector<std::string>& log) {
    // The listeners hold a reference to the log, so it has to outlive the advert's last
    // notification.
    ad.OnAdLoaded.Add([&log](const AdInfo& i) { log.push_back("loaded " + i.creativeId); });
    ad.OnAdLoadFailed.Add([&log](const AdError& e) { log.push_back("load failed " + e.message); });
    ad.OnAdDisplayed.Add([&log](const AdInfo& i) { log.push_back("displayed " + i.creativeId); });
    ad.OnAdDisplayFailed.Add(
        [&log](const AdError& e, const AdInfo&) { log.push_back("display failed " + e.message); });
    ad.OnAdClicked.Add([&log](const AdInfo& i) { log.push_back("clicked " + i.creativeId); });
    ad.OnAdClosed.Add([&log](const AdInfo& i) { log.push_back("closed " + i.creativeId); });
    // No test expects this entry, so an unexpected change of info makes an exact comparison of the
    // log fail.
    ad.OnAdInfoChanged.Add([&log](const AdInfo&) { log.push_back("info changed"); });
}

// Holds the browser, harness and log that the provider tests share. Each test makes its own
// provider, as the deck differs.
class HouseAdvertisingTest : public ::testing::Test {
  protected:
    HouseAdvertisingTest() {
        engine::Browser::SetCurrent(browser);
        harness.Load("Battle", [](engine::Scene&) {});
    }
    ~HouseAdvertisingTest() override {
        engine::Browser::SetCurrent(nullptr);
        // The time scale is global and one test stops it; resetting it here also covers a test
        // that an assertion ends early.
        engine::Time::setTimeScale(1.0f);
    }

    // The order matters: before Init the provider gives no advert, and the listeners must be in
    // place before LoadAd, which reports its result during the call.
    std::shared_ptr<InterstitialAd> Loaded(HouseAdvertising& house) {
        house.Init("appkey001", "0123456789abcdef0123456789abcdef");
        std::shared_ptr<InterstitialAd> ad = house.CreateInterstitial("unit");
        Listen(*ad, log);
        ad->LoadAd();
        return ad;
    }
    static HouseAdOverlay* Overlay() { return engine::FindObjectOfType<HouseAdOverlay>(); }
    static std::string CloseLabel() { return Overlay()->closeLabel->text(); }

    std::shared_ptr<engine::RecordingBrowser> browser =
        std::make_shared<engine::RecordingBrowser>();
    engine::testing::SceneHarness harness{1.0 / 60.0, {450.0f, 800.0f}};
    // Built from the harness, so it has to be declared after it.
    engine::testing::UiHarness ui{harness};
    std::vector<std::string> log;
};

TEST_F(HouseAdvertisingTest, ACardClosesOnlyAfterThreeRealSecondsAndReportsWhatHappened) {
    HouseAdvertising house({Card("a"), Card("b")});
    std::shared_ptr<InterstitialAd> ad = Loaded(house);
    EXPECT_TRUE(ad->IsAdReady());
    ad->ShowAd();
    EXPECT_EQ(log, (std::vector<std::string>{"loaded a", "displayed a"}));
    ASSERT_TRUE(Overlay());
    // Showing uses up the load, so the advert stops being ready while its card is still up.
    EXPECT_FALSE(ad->IsAdReady());

    // Time stopped in the battle (sudden death) does not stop the count.
    engine::Time::setTimeScale(0.0f);
    harness.StepFrames(1);
    EXPECT_EQ(CloseLabel(), "<b>3</b>");
    // The label shows the time left, rounded up. One frame and 2.8 seconds make about 2.82, which
    // leaves 0.18 and still reads 1.
    harness.StepSeconds(2.8);
    EXPECT_EQ(CloseLabel(), "<b>1</b>");
    // The key, the button and the direct call must all be refused before the count ends.
    harness.PressKey(engine::KeyCode::Escape);
    EXPECT_FALSE(ui.ClickButton(*Overlay()->closeButton));
    EXPECT_FALSE(Overlay()->TryClose());
    // Nor does it run while the game is in the background.
    house.SetPause(true);
    // Had these two seconds counted, the total would be about 4.8 and the card could be closed.
    harness.StepSeconds(2.0);
    EXPECT_FALSE(Overlay()->closable());
    house.SetPause(false);
    // Still only "loaded a" and "displayed a": a refused close notifies nobody.
    EXPECT_EQ(log.size(), 2u);

    // About 2.82 and 0.3 make 3.12 seconds, just past the three that are needed.
    harness.StepSeconds(0.3);
    EXPECT_EQ(CloseLabel(), "<b>Close</b>");
    EXPECT_TRUE(ui.ClickButton(*Overlay()->cardButton));
    EXPECT_EQ(browser->opened, std::vector<std::string>{"https://example.org/a"});
    ASSERT_TRUE(Overlay());  // a click opens the link and leaves the card up
    harness.PressKey(engine::KeyCode::Escape);
    harness.StepFrames(1);
    EXPECT_FALSE(Overlay());
    EXPECT_EQ(log, (std::vector<std::string>{"loaded a", "displayed a", "clicked a", "closed a"}));

    // Shown once per load; the next load takes the next card.
    ad->ShowAd();
    EXPECT_EQ(log.back(), "display failed the advert was shown already");
    ad->LoadAd();
    EXPECT_EQ(log.back(), "loaded b");
    ad->ShowAd();
    ASSERT_TRUE(Overlay());
    ad->DestroyAd();  // a destroyed advert takes its card away and says nothing more
    harness.StepFrames(1);
    EXPECT_FALSE(Overlay());
    EXPECT_EQ(log.back(), "displayed b");
}

TEST_F(HouseAdvertisingTest, WithNoCardTheAdvertFailsToLoadAndIsNeverReady) {
    HouseAdvertising house({});
    EXPECT_FALSE(house.CreateInterstitial("unit")) << "no advert before the provider starts";
    std::shared_ptr<InterstitialAd> ad = Loaded(house);
    EXPECT_FALSE(ad->IsAdReady());
    ad->ShowAd();
    // Even without a card, showing ends in a display failure instead of silence, so a caller
    // waiting for the advert's end still gets an event.
    EXPECT_EQ(log, (std::vector<std::string>{"load failed there is no house advert to show",
                                             "display failed the advert is not loaded"}));
    EXPECT_FALSE(Overlay());
}

// Every part of the card on screen, the close button clear of the card, and the
// words in their column one under the other, upright and turned.
TEST_F(HouseAdvertisingTest, TheCardFitsTheScreenUprightAndTurned) {
    HouseAdvertising house({Card("a")});
    std::shared_ptr<InterstitialAd> ad = Loaded(house);
    ad->ShowAd();
    // A missing path is reported and yields an empty rectangle, so the test goes on. ASSERT_TRUE
    // cannot be used here because the lambda returns a value.
    const auto rect = [](const char* path) {
        engine::Transform* t = Overlay()->transform()->Find(path);
        EXPECT_TRUE(t) << path;
        return t ? t->GetComponent<engine::RectTransform>()->screenRect() : Rect{};
    };
    // Half a unit of slack absorbs rounding in the layout: an edge at 450.4 still counts as inside
    // a screen 450 wide.
    const auto inside = [](const Rect& inner, const Rect& outer) {
        return inner.xMin() >= outer.xMin() - 0.5f && inner.xMax() <= outer.xMax() + 0.5f &&
               inner.yMin() >= outer.yMin() - 0.5f && inner.yMax() <= outer.yMax() + 0.5f;
    };
    // A gap along one axis is enough, and edges that just touch count as apart.
    const auto apart = [](const Rect& a, const Rect& b) {
        return a.xMax() <= b.xMin() || b.xMax() <= a.xMin() || a.yMax() <= b.yMin() ||
               b.yMax() <= a.yMin();
    };
    // The same open card is resized between the passes, so the second one also checks that a card
    // already on screen lays itself out again.
    for (const glm::vec2 size : {glm::vec2{450.0f, 800.0f}, glm::vec2{1000.0f, 560.0f}}) {
        SCOPED_TRACE(std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)));
        harness.engine().setScreenSize(size);
        harness.StepFrames(2);
        const Rect screen{0.0f, 0.0f, size.x, size.y};
        const Rect card = rect("Backdrop/Card");
        // Being inside each other both ways means the backdrop covers the screen exactly, within
        // the slack.
        EXPECT_TRUE(inside(rect("Backdrop"), screen) && inside(screen, rect("Backdrop")));
        EXPECT_TRUE(inside(card, screen));
        EXPECT_TRUE(inside(rect("Backdrop/Close"), screen));
        EXPECT_TRUE(apart(rect("Backdrop/Close"), card));
        EXPECT_TRUE(inside(rect("Backdrop/Card/Emblem/Disc"), card));
        const Rect words[] = {rect("Backdrop/Card/Words/Kind"), rect("Backdrop/Card/Words/Title"),
                              rect("Backdrop/Card/Words/Text"), rect("Backdrop/Card/Words/Action"),
                              rect("Backdrop/Card/Words/Note")};
        for (size_t i = 0; i < std::size(words); ++i) {
            EXPECT_TRUE(inside(words[i], card)) << i;
            EXPECT_TRUE(apart(words[i], rect("Backdrop/Card/Emblem/Disc"))) << i;
            if (i > 0) {
                // Screen y grows upwards, so the top of each line may reach at most the bottom of
                // the one before it. The order of the words array is therefore part of the check.
                EXPECT_LE(words[i].yMax(), words[i - 1].yMin() + 0.5f) << i;
            }
        }
    }
}

TEST(HouseAdCardsTest, TheShippedCardsLoadAndCoverEventsTrainingAndTips) {
    HouseAdCards::LoadResult shipped =
        HouseAdCards::Load(Korvane::Cryptsum::AssetPaths::AssetsDirectory());
    // The message is evaluated only when the expectation fails, so front() is not called on an
    // empty list of problems.
    EXPECT_TRUE(shipped.Ok()) << shipped.problems.front();
    std::vector<std::string> kinds;
    for (const HouseAdCard& card : shipped.cards) kinds.push_back(card.kind);
    // Each of these kinds must occur at least once; further kinds are allowed.
    for (const char* kind : {"Events", "Training", "Tip"})
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), kind), kinds.end()) << kind;
}

TEST(HouseAdCardsTest, ABrokenCardIsLeftOutAndNamed) {
    // A complete card, reused so that the first three cases differ only in what surrounds it.
    const std::string good =
        R"({"id":"a","kind":"Tip","emblem":"x","title":"T","text":"x","action":"Go","link":"https://example.org/"})";
    struct Case {
        std::string json;
        size_t cards;
        const char* problem;  // part of the one problem line, or "" for none
    };
    // A broken card costs only itself: with the same card given twice, the first stays and the
    // second is reported, which makes one card and one problem. A file without the outer object
    // yields no card at all. The 200 letters are there to exceed the limit on the text's length.
    const Case cases[] = {
        {R"({"cards":[)" + good + "]}", 1, ""},
        {"[" + good + "]", 0, "\"cards\" array"},
        {"{\"cards\": [" + good + "," + good + "]}", 1, "repeated"},
        {R"({"cards":[{"id":"b","kind":"Tip","emblem":"x","title":"T","text":"x","action":"Go","link":"file:///etc/passwd"}]})",
         0, "\"link\""},
        {R"({"cards":[{"id":"b","kind":"Tip","emblem":"x","title":"","text":"x","action":"Go","link":"https://e.org/"}]})",
         0, "\"title\""},
        {R"({"cards":[{"id":"b","kind":"Tip","emblem":"x","title":"T","text":")" +
             std::string(200, 'x') + R"(","action":"Go","link":"https://e.org/"}]})",
         0, "longer than"},
        {R"({"cards":[5]})", 0, "JSON object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        HouseAdCards::LoadResult result = HouseAdCards::Parse(c.json, "house_ads.json");
        EXPECT_EQ(result.cards.size(), c.cards);
        if (*c.problem == '\0') {
            EXPECT_TRUE(result.Ok());
        } else {
            // This stops the test if the count is wrong, so that the index below is valid, and it
            // holds each case to a single problem line.
            ASSERT_EQ(result.problems.size(), 1u);
            EXPECT_NE(result.problems[0].find(c.problem), std::string::npos) << result.problems[0];
        }
    }
}

}  // namespace

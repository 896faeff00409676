// Events: listing, joining with a code, the event board rule, the web page.
#include "ServerFixture.h"
#include "server/tasks/TaskDispatcher.h"

namespace Korvane::Cryptsum::Server::Testing {
namespace {

// Creates events straight through the dispatcher of the running server, then lists, joins, posts
// to and views them over HTTP as a player would. Start and end times are offsets from now_, so an
// event is scheduled, running or completed from the moment it is stored and no test has to wait. A
// post counts only after a join, so the tests join first wherever a score should be accepted.
class EventTest : public ServerFixture {
  protected:
    // An end of 0 means the event has no end. A failed insert is reported here but does not stop
    // the test, so the id returned may then be unusable.
    std::int64_t AddEvent(const std::string& name, std::int64_t start, std::int64_t end,
                          const std::string& code, const std::string& description = "") {
        EventRow row;
        row.name = name;
        row.description = description;
        row.code = code;
        row.timeStart = start;
        row.timeEnd = end;
        std::string error;
        std::int64_t id = server_->Dispatcher().Events().AddEvent(row, "Survival_2", error);
        EXPECT_GT(id, 0) << error;
        return id;
    }
    // The code goes through Encode so that a space, & or = in it stays inside the Code parameter.
    Answer Join(TestClient& client, std::int64_t id, const std::string& code) {
        return client.Call("&task=SubscribeUserToEvent&Code=" + Encode(code) +
                           "&EventId=" + std::to_string(id));
    }
    // An event's board is an ordinary record board named Event_ plus the id; FetchRecords reads it
    // back under the same name.
    Answer Post(TestClient& client, std::int64_t id, int value) {
        return client.Call("&task=AppRecord&Value=" + std::to_string(value) + "&Name=Event_" +
                           std::to_string(id));
    }
    // Set while the test object is built, so clock_ must already exist then, before any SetUp
    // runs.
    const std::int64_t now_ = clock_->NowSeconds();
};

TEST_F(EventTest, ListShowsStatusAndHidesTheCode) {
    const std::int64_t running = AddEvent("Open Cup", now_ - 100, 0, "");
    const std::int64_t locked = AddEvent("Club Night", now_ - 100, now_ + 1000, "s3cret&code");
    const std::int64_t done = AddEvent("Last Week", now_ - 1000, now_ - 10, "");
    const std::int64_t later = AddEvent("Next Week", now_ + 1000, 0, "");
    TestClient client(port_);
    client.NewUser();
    ASSERT_TRUE(Join(client, running, "").success);

    Answer list = client.Call("&task=FetchEvents");
    ASSERT_TRUE(list.success);
    std::map<std::int64_t, nlohmann::json> byId;
    for (const auto& row : list.payload) byId[row["Id"].get<std::int64_t>()] = row;
    // Completed and scheduled events are listed too, not just the running ones.
    ASSERT_EQ(byId.size(), 4u);
    EXPECT_EQ(byId[running]["RunStatus"], "Running");
    EXPECT_EQ(byId[done]["RunStatus"], "Completed");
    EXPECT_EQ(byId[later]["RunStatus"], "Scheduled");
    EXPECT_EQ(byId[running]["JoinStatus"], "Y");
    EXPECT_EQ(byId[locked]["JoinStatus"], "N");
    EXPECT_EQ(byId[running]["Code"], "");
    // The field is filled for an event that needs a code, so the client can tell it must ask, but
    // it must not hold the code itself.
    EXPECT_FALSE(byId[locked]["Code"].get<std::string>().empty());
    // Searches the whole payload, so a leak through any field is caught. The text stops before the
    // &, so escaping that character could not hide it.
    EXPECT_EQ(list.payload.dump().find("s3cret"), std::string::npos);
    EXPECT_EQ(byId[locked]["Params"][0], "Survival_2");
    EXPECT_EQ(byId[locked]["TimeEnd"], now_ + 1000);
}

TEST_F(EventTest, JoinCodeWithAmpersandReachesTheServerWhole) {
    const std::int64_t id = AddEvent("Club Night", now_ - 100, 0, "fish & chips=1");
    TestClient client(port_);
    client.NewUser();
    // "fish " is what would arrive if the & had split the query, so this shortened code must be
    // refused.
    EXPECT_EQ(Join(client, id, "fish ").error, "Invalid Code");
    EXPECT_EQ(Join(client, id, "").error, "Invalid Code");
    EXPECT_EQ(Join(client, 9999, "x").error, "Unknown Event");
    EXPECT_TRUE(Join(client, id, "fish & chips=1").success);
    // The code is checked only on the first join; a member who joins again succeeds even with an
    // empty one.
    EXPECT_TRUE(Join(client, id, "").success);  // already joined
}

TEST_F(EventTest, EventBoardTakesJoinedPlayersWhileRunning) {
    const std::int64_t running = AddEvent("Now", now_ - 100, now_ + 1000, "");
    const std::int64_t done = AddEvent("Over", now_ - 1000, now_ - 10, "");
    const std::int64_t later = AddEvent("Soon", now_ + 1000, 0, "");
    TestClient member(port_), outsider(port_);
    member.NewUser();
    outsider.NewUser();
    ASSERT_TRUE(Join(member, running, "").success);
    // Joining ahead of the start is allowed, which lets the later post fail on time and not on
    // membership.
    ASSERT_TRUE(Join(member, later, "").success);
    EXPECT_EQ(Join(member, done, "").error, "Event Completed");

    EXPECT_EQ(Post(outsider, running, 50).error, "Not Joined To Event");
    EXPECT_EQ(Post(member, later, 50).error, "Event Not Running");
    // The join to the completed event was refused above, so the missing membership is what gets
    // reported.
    EXPECT_EQ(Post(member, done, 50).error, "Not Joined To Event");
    EXPECT_EQ(Post(member, 4242, 50).error, "Unknown Event");
    Answer ok = Post(member, running, 50);
    EXPECT_TRUE(ok.success) << ok.error;
    EXPECT_EQ(ok.payload["Rank"], 1);
    Answer board = member.Call("&task=FetchRecords&Name=Event_" + std::to_string(running));
    // One row only: the outsider's refused 50 left nothing on the board.
    ASSERT_EQ(board.payload.size(), 1u);
    EXPECT_EQ(board.payload[0]["Username"], member.username);
}

TEST_F(EventTest, WebPageEscapesEveryStoredText) {
    const std::int64_t id =
        AddEvent("<script>alert(1)</script>", now_ - 100, 0, "", "Tom & \"Jerry\" <b>'s</b>");
    TestClient client(port_);
    client.NewUser();
    ASSERT_TRUE(Join(client, id, "").success);
    // The player's name is a third stored text on the page, besides the event's name and
    // description.
    ASSERT_TRUE(client.Call("&task=ChangeUsername&Username=" + Encode("Tom & Jerry's")).success);
    ASSERT_TRUE(Post(client, id, 77).success);

    httplib::Client http("127.0.0.1", port_);
    auto page = http.Get(("/Cryptsum/events/?EventId=" + std::to_string(id)).c_str());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->get_header_value("Content-Type").find("text/html"), std::string::npos);
    const std::string& html = page->body;
    EXPECT_EQ(html.find("<script>"), std::string::npos);
    EXPECT_EQ(html.find("<b>"), std::string::npos);
    EXPECT_NE(html.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    EXPECT_NE(html.find("Tom &amp; &quot;Jerry&quot; &lt;b&gt;&#39;s&lt;/b&gt;"),
              std::string::npos);
    EXPECT_NE(html.find("Tom &amp; Jerry&#39;s"), std::string::npos);
    // The brackets make sure 77 is the whole text of an element and not part of another number.
    EXPECT_NE(html.find(">77<"), std::string::npos);
    EXPECT_NE(html.find("Running"), std::string::npos);
    EXPECT_NE(html.find("Ongoing"), std::string::npos);

    // An unknown id, a word, an empty value, and "1<x" once decoded: a parser that stops at the
    // first non-digit would take the last one for event 1.
    for (const char* bad : {"9999", "abc", "", "1%3Cx"}) {
        auto missing = http.Get((std::string("/Cryptsum/events/?EventId=") + bad).c_str());
        ASSERT_TRUE(missing);
        EXPECT_EQ(missing->status, 404) << bad;
    }
}

}  // namespace
}  // namespace Korvane::Cryptsum::Server::Testing

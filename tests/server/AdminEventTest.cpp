// The organiser's event commands: the time formats they take, and add, list,
// edit and end against a real database, with their refusals.
#include <fstream>
#include <random>
#include <sstream>

#include "ServerFixture.h"
#include "server/EmbeddedServer.h"
#include "server/admin/AdminCommands.h"
#include "server/admin/LevelNames.h"
#include "server/admin/TimeText.h"
#include "server/tasks/EventService.h"
#include "server/tasks/TaskDispatcher.h"

namespace Korvane::Cryptsum::Server::Testing {
namespace {

// Spellings of one moment must give the same UTC second. The offset is taken away from the local
// time, so 18:00 at +01:00 is 17:00 UTC, and 12:30 at -04:30 is 12:30 plus 4:30, also 17:00. Plain
// digits are taken as Unix seconds.
TEST(TimeTextTest, AcceptsSecondsAndZonedIso8601) {
    struct Case {
        const char* text;
        std::int64_t seconds;
    };
    // 2026-12-25T17:00:00Z is 1798218000.
    const Case cases[] = {
        {"1798218000", 1798218000},
        {"0", 0},
        {"2026-12-25T17:00:00Z", 1798218000},
        {"2026-12-25t17:00:00z", 1798218000},
        {"2026-12-25T18:00:00+01:00", 1798218000},
        {"2026-12-25T18:00:00+0100", 1798218000},
        {"2026-12-25T18:00:00+01", 1798218000},
        {"2026-12-25T12:30:00-04:30", 1798218000},
        {"2026-12-26T02:00:00+09:00", 1798218000},  // the day before in UTC
        {"2026-12-25T17:00Z", 1798218000},          // no seconds
        {"2026-12-25 17:00:00Z", 1798218000},       // a space for the T
        {"2026-12-25T17:00:00.75Z", 1798218000},    // fractions dropped
        {"2028-02-29T00:00:00Z", 1835395200},       // leap day
        {"1970-01-01T00:00:00Z", 0},
    };
    for (const Case& c : cases) {
        std::string error;
        std::optional<std::int64_t> parsed = TimeText::Parse(c.text, error);
        // This has to stop the test, because the next check dereferences the optional.
        ASSERT_TRUE(parsed.has_value()) << c.text << ": " << error;
        EXPECT_EQ(*parsed, c.seconds) << c.text;
    }
    // Formatting receives only the seconds, so the zone someone typed is gone and the text is in
    // UTC with a Z.
    EXPECT_EQ(TimeText::Format(1798218000), "2026-12-25T17:00:00Z");
}

// A refused text gives an empty optional and a message in error. Impossible calendar values are
// refused rather than rolled over: 2027 is no leap year, so 29 February does not become 1 March.
// The last row would be -1 second, just below the lowest accepted time, 0.
TEST(TimeTextTest, RefusesWhatIsNotOneMoment) {
    struct Case {
        const char* text;
        // Matched as a substring, so the rest of the message can be reworded without touching the
        // table.
        const char* problem;  // a part of the message
    };
    const Case cases[] = {
        {"", "empty"},
        {"2026-12-25T18:00:00", "no zone"},  // local time of which machine?
        {"2026-12-25", "no time of day"},
        {"2026-13-01T00:00:00Z", "does not exist"},
        {"2027-02-29T00:00:00Z", "does not exist"},
        {"2026-12-25T24:00:00Z", "does not exist"},
        {"2026-12-25T18:60:00Z", "does not exist"},
        {"2026-12-25T18:00:00+19:00", "beyond 18 hours"},
        {"2026-12-25T18:00:00 UTC", "ISO 8601"},
        {"2026-12-25T18:00:00+1", "ISO 8601"},
        {"2026-12-25T18:00:00Zjunk", "ISO 8601"},
        {"25/12/2026 18:00", "ISO 8601"},
        {"-5", "ISO 8601"},
        {"1.5", "ISO 8601"},
        {"99999999999999999999", "too large"},
        {"1969-12-31T23:59:59Z", "before 1970"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(TimeText::Parse(c.text, error).has_value()) << c.text;
        EXPECT_NE(error.find(c.problem), std::string::npos) << c.text << ": " << error;
    }
}

// Gives each test a small level table next to its server and runs the commands in process, with
// string streams in place of the console. Tests can then check the exit code, the output and the
// errors separately.
class AdminEventTest : public ServerFixture {
  protected:
    // The base set-up runs first, since the table is written into dir_, which comes from the base
    // fixture.
    void SetUp() override {
        ServerFixture::SetUp();
        levels_ = (dir_ / "levels.json").string();
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before a command reads it.
        std::ofstream(levels_)
            << R"({"Levels": [{"Name": "Adventure_1"}, {"Name": "Survival_2"}]})";
    }

    struct Outcome {
        int code;
        std::string out;
        std::string err;
    };
    // levels_ is read at the time of the call, so a test can point it at another table between two
    // commands.
    Outcome Add(const AdminCommands::EventFields& fields) {
        std::ostringstream out, err;
        int code = AdminCommands::AddEvent(*server_, fields, levels_, out, err);
        return {code, out.str(), err.str()};
    }
    // A field left as nullopt keeps its stored value, while an empty string is a value of its own
    // and replaces what was there.
    Outcome Edit(std::int64_t id, const AdminCommands::EventFields& fields) {
        std::ostringstream out, err;
        int code = AdminCommands::EditEvent(*server_, id, fields, levels_, out, err);
        return {code, out.str(), err.str()};
    }
    Outcome End(std::int64_t id) {
        std::ostringstream out, err;
        int code = AdminCommands::EndEvent(*server_, id, out, err);
        return {code, out.str(), err.str()};
    }
    // Reads the row afresh on each call, so it shows what a command has just changed. The result
    // of Find is dereferenced unchecked: use this only for an id that must exist, and call Find
    // directly where the row may be absent.
    EventRow Stored(std::int64_t id) { return *server_->Dispatcher().Events().Find(id); }

    std::string levels_;
};

// The steps build on each other and on a new database, where the first event added gets id 1 and
// the second id 2.
TEST_F(AdminEventTest, AddListEditAndEndChangeTheStoredEvent) {
    // The fields run name, level, start, end, code, description. The two times use different forms
    // on purpose of coverage: 18:00+01:00 becomes 1798218000, and the end in plain seconds is
    // 86400 later, exactly one day.
    Outcome added = Add(
        {"Winter Cup", "Adventure_1", "2026-12-25T18:00:00+01:00", "1798304400", "a b&c", "Fun"});
    ASSERT_EQ(added.code, 0) << added.err;
    EXPECT_EQ(added.out, "1\n");  // the id alone, for scripts
    EXPECT_NE(added.err.find("Winter Cup"), std::string::npos);
    EventRow row = Stored(1);
    EXPECT_EQ(row.timeStart, 1798218000);
    EXPECT_EQ(row.timeEnd, 1798304400);
    // The space and the ampersand must come back unescaped, as the code is stored just as it was
    // given.
    EXPECT_EQ(row.code, "a b&c");
    EXPECT_EQ(EventService::LevelOf(row), "Adventure_1");

    // Start 1000 lies far in the past and there is no end, so this event sorts last in the list
    // and is still running when End(2) is called below.
    ASSERT_EQ(Add({"Older", "Survival_2", "1000", std::nullopt, std::nullopt, std::nullopt}).code,
              0);
    std::ostringstream list;
    ASSERT_EQ(AdminCommands::ListEvents(*server_, list), 0);
    const std::string listed = list.str();
    // Positions in the text stand for the order of the rows: the start at 1798218000 must come
    // before the one at 1000.
    EXPECT_LT(listed.find("Winter Cup"), listed.find("Older"));  // newest start first
    // The start was typed as 18:00+01:00 but is listed in UTC, because only the seconds are
    // stored.
    EXPECT_NE(listed.find("2026-12-25T17:00:00Z"), std::string::npos);
    EXPECT_NE(listed.find("Survival_2"), std::string::npos);

    // Only the given fields change; an empty code opens the event to all.
    Outcome edited = Edit(1, {"Cup", "Survival_2", std::nullopt, "none", "", std::nullopt});
    ASSERT_EQ(edited.code, 0) << edited.err;
    // The summary has its own fixed order, not that of the fields passed in, and leaves out the
    // start and description, which were not given.
    EXPECT_NE(edited.out.find("changed name, code, level, end"), std::string::npos) << edited.out;
    row = Stored(1);
    EXPECT_EQ(row.name, "Cup");
    EXPECT_EQ(row.description, "Fun");
    EXPECT_EQ(row.code, "");
    EXPECT_EQ(row.timeStart, 1798218000);
    // The word "none" removes the end, which is stored as 0.
    EXPECT_EQ(row.timeEnd, 0);
    EXPECT_EQ(EventService::LevelOf(row), "Survival_2");

    // Ending a running event makes it Completed at once.
    Outcome ended = End(2);
    ASSERT_EQ(ended.code, 0) << ended.err;
    EXPECT_NE(ended.out.find("Completed"), std::string::npos) << ended.out;
    // The status is worked out from the stored row and the fixture's clock. The clock is not
    // advanced here, so the change from running comes from the row alone.
    EXPECT_EQ(EventService::RunStatus(Stored(2), clock_->NowSeconds()), "Completed");
}

// Each refusal must give a non-zero code, leave the output empty and name its cause in the errors.
// The stored event is compared only after all of them have run.
TEST_F(AdminEventTest, RefusalsNameTheProblemAndChangeNothing) {
    // The end at 5000 serves two cases below: moving the start to 6000 must clash with this stored
    // end, and ending the event must fail because it is already over.
    ASSERT_EQ(Add({"Cup", "Adventure_1", "1000", "5000", std::nullopt, std::nullopt}).code, 0);
    const EventRow before = Stored(1);

    struct Case {
        const char* what;
        Outcome outcome;
        const char* problem;
    };
    // The commands run here, from top to bottom, while the array is being filled; the loop only
    // inspects their results. An end equal to the start, 2000 and 2000, is refused like an earlier
    // one.
    const Case cases[] = {
        {"unknown level on add",
         Add({"X", "Adventure_99", "1000", std::nullopt, std::nullopt, std::nullopt}),
         "unknown level \"Adventure_99\""},
        {"end before start on add",
         Add({"X", "Adventure_1", "2000", "1000", std::nullopt, std::nullopt}),
         "is not after the start"},
        {"end at the start", Add({"X", "Adventure_1", "2000", "2000", std::nullopt, std::nullopt}),
         "is not after the start"},
        {"zone-less time",
         Add({"X", "Adventure_1", "2026-12-25T18:00", std::nullopt, std::nullopt, std::nullopt}),
         "--start: the time \"2026-12-25T18:00\" has no zone"},
        {"unknown level on edit",
         Edit(1, {std::nullopt, "Nope", std::nullopt, std::nullopt, std::nullopt, std::nullopt}),
         "unknown level \"Nope\""},
        {"edit moving the start past the end",
         Edit(1, {std::nullopt, std::nullopt, "6000", std::nullopt, std::nullopt, std::nullopt}),
         "is not after the start"},
        {"edit with nothing to change", Edit(1, {}), "give at least one"},
        {"edit of an unknown id",
         Edit(42, {"X", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}),
         "no event with the id 42"},
        {"end of an unknown id", End(42), "no event with the id 42"},
        {"end of an ended event", End(1), "has already ended"},
    };
    for (const Case& c : cases) {
        EXPECT_NE(c.outcome.code, 0) << c.what;
        // A script that reads the new id from the output must get nothing after a failure.
        EXPECT_EQ(c.outcome.out, "") << c.what;
        EXPECT_NE(c.outcome.err.find(c.problem), std::string::npos)
            << c.what << ": " << c.outcome.err;
    }
    EXPECT_EQ(Stored(1).name, before.name);
    EXPECT_EQ(Stored(1).timeStart, before.timeStart);
    EXPECT_EQ(Stored(1).timeEnd, before.timeEnd);
    // Had one of the refused adds left a row behind, it would have taken id 2.
    EXPECT_FALSE(server_->Dispatcher().Events().Find(2).has_value());

    // A scheduled event is not ended (its times are edited instead).
    ASSERT_EQ(Add({"Later", "Adventure_1", std::to_string(clock_->NowSeconds() + 3600),
                   std::nullopt, std::nullopt, std::nullopt})
                  .code,
              0);
    // The start is 3600 seconds ahead of the clock. The event has id 2, so the refused adds used
    // up no ids.
    EXPECT_NE(End(2).err.find("has not started"), std::string::npos);

    // No level table: the problem is the table, with the setting to fix it.
    levels_ = (dir_ / "missing.json").string();
    // Adventure_1 was accepted earlier with the same kind of fields, so only the absent table can
    // cause this failure.
    Outcome noTable = Add({"X", "Adventure_1", "1000", std::nullopt, std::nullopt, std::nullopt});
    EXPECT_NE(noTable.code, 0);
    EXPECT_NE(noTable.err.find("--levels"), std::string::npos) << noTable.err;
}

// Loads the table from the default path instead of the fixture's two-entry one, which has no
// Survival_1.
TEST(LevelNamesTest, TheShippedTableNamesTheGamesLevels) {
    std::string error;
    std::optional<std::set<std::string>> names = LevelNames::Load(LevelNames::DefaultPath(), error);
    ASSERT_TRUE(names.has_value()) << error;
    EXPECT_TRUE(names->count("Adventure_1"));
    EXPECT_TRUE(names->count("Survival_1"));
}

// With the embedded server the events' page addresses point at that server
// itself, so a single machine opens them with no web host.
TEST(EmbeddedEventsPageTest, TheEventsUrlOpensThePageOnTheEmbeddedServer) {
    // The random suffix keeps runs on the same machine out of each other's directory.
    std::random_device rd;
    auto dir = std::filesystem::temp_directory_path() /
               ("cryptsum-embedded-page-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    const std::string db = (dir / "server.db").string();
    {
        // This server only prepares the database. It is destroyed at the end of the block, before
        // the embedded server opens the same file.
        ServerSettings settings;
        settings.databasePath = db;
        settings.createDatabase = true;
        settings.threads = 1;
        GameServer admin(settings);
        // Open reports success as an empty string, otherwise the text of the problem.
        ASSERT_EQ(admin.Open(), "");
        std::string error;
        EventRow row;
        // The angle brackets are there for the page check below, which expects them escaped as
        // &lt; and &gt;.
        row.name = "Holiday <Cup>";
        row.timeStart = 1000;
        ASSERT_EQ(admin.Dispatcher().Events().AddEvent(row, "Adventure_1", error), 1) << error;
    }
    {
        EmbeddedServer server;
        // The port is not chosen here; the client must take it from the start result.
        EmbeddedServer::StartResult started = server.Start(db, "game", "correct horse battery");
        ASSERT_TRUE(started.ok) << started.error;
        TestClient client(started.port);
        client.NewUser();
        Answer events = client.Call("&task=FetchEvents");
        ASSERT_TRUE(events.success) << events.error;
        const std::string url = events.payload[0]["Url"].get<std::string>();
        const std::string self = "http://127.0.0.1:" + std::to_string(started.port);
        // rfind with position 0 tests for a prefix. The added slash makes the whole port count, so
        // port 80 would not match an address on 8080.
        ASSERT_EQ(url.rfind(self + "/", 0), 0u) << url;

        httplib::Client browser(self);
        // The client already holds scheme, host and port, so only the path that follows them is
        // requested.
        httplib::Result page = browser.Get(url.substr(self.size()));
        ASSERT_TRUE(page) << url;
        EXPECT_EQ(page->status, 200);
        EXPECT_NE(page->body.find("Holiday &lt;Cup&gt;"), std::string::npos);
        EXPECT_NE(page->body.find("Running"), std::string::npos);
    }
    // Comes after the block above so that the embedded server is gone before its database file is
    // deleted.
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace Korvane::Cryptsum::Server::Testing

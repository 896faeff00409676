/*
 * Checks that outbox entries, kept in the same SQLite file as the preferences, survive reopening
 * and a killed process, and that they live in memory when no file can be made. The outbox is
 * reached through a SqlitePreferenceStore, so each test opens one first. The durability tests then
 * open another store on the same path, so that what they read comes from the disk.
 */
#include "platform/desktop/SqliteOutboxStore.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/desktop/SqlitePreferenceStore.h"

namespace platform::desktop {
namespace {

// Leaves the id at its default, since Add hands out the real one. The fixed time lets a test
// compare it exactly.
engine::OutboxEntry Entry(std::string kind, std::string name, std::string value,
                          std::string data = "{}", int64_t time = 1767000000) {
    engine::OutboxEntry entry;
    entry.kind = std::move(kind);
    entry.name = std::move(name);
    entry.value = std::move(value);
    entry.data = std::move(data);
    entry.time = time;
    return entry;
}

class SqliteOutboxStoreTest : public ::testing::Test {
  protected:
    TempDir dir;
    std::filesystem::path file = dir / SqlitePreferenceStore::kFileName;
};

// Entries come back in order with every field after a reopening; removals and
// clearing reach the disk; erasing the preferences leaves the outbox; an id is
// never given twice, even after the newest entry went.
TEST_F(SqliteOutboxStoreTest, EntriesSurviveReopeningInOrder) {
    // Lives outside the scope so that the id can be compared after the reopening.
    int64_t gone = 0;
    {
        SqlitePreferenceStore store(file);
        ASSERT_TRUE(store.IsDurable());
        engine::OutboxStore& outbox = store.Outbox();
        EXPECT_EQ(outbox.Count(), 0u);
        outbox.Add(Entry("record", "Adventure_1", "54"));
        // Uses its own data and time, so that a field lost in storage would show in the full
        // comparison below.
        outbox.Add(Entry("log", "Adventure_1_Win", "54", R"({"firebase_token":"","id":"ab"})", 7));
        const int64_t middle = outbox.Add(Entry("record", "Survival_2", "9"));
        outbox.Add(Entry("record", "All", "ünï 'quoted'"));
        gone = outbox.Add(Entry("log", "Start", "Adventure_1"));
        outbox.Remove(middle);
        outbox.Remove(gone);
        store.SetInt("LevelsUnlocked", 2);
        // Erases the preferences only. Five entries were added and two removed, so three must
        // remain.
        store.DeleteAll();
    }
    SqlitePreferenceStore store(file);
    const auto entries = store.Outbox().Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "Adventure_1");
    EXPECT_EQ(entries[0].kind, "record");
    EXPECT_EQ(entries[0].value, "54");
    EXPECT_EQ(entries[0].time, 1767000000);
    engine::OutboxEntry log =
        Entry("log", "Adventure_1_Win", "54", R"({"firebase_token":"","id":"ab"})", 7);
    // The id was given by the store, so it is copied before the entries are compared as a whole.
    log.id = entries[1].id;
    EXPECT_EQ(entries[1], log);
    EXPECT_EQ(entries[2].value, "ünï 'quoted'");
    EXPECT_LT(entries[0].id, entries[1].id);
    EXPECT_LT(entries[1].id, entries[2].id);
    // The newest entry was removed above, so an id made from the highest one left in the table
    // would be handed out a second time.
    EXPECT_GT(store.Outbox().Add(Entry("record", "Survival_3", "1")), gone);

    store.Outbox().Clear();
    EXPECT_EQ(store.Outbox().Count(), 0u);
    // Opened while store is still open, so the clearing must be on disk already.
    SqlitePreferenceStore reopened(file);
    EXPECT_EQ(reopened.Outbox().Count(), 0u);
}

// A child process keeps entries and is killed (SIGKILL) while it waits, as a
// game killed between a win and its next exchange; the entries are on disk.
TEST_F(SqliteOutboxStoreTest, AnEntryIsOnDiskWhenAddReturns) {
    // The child reports through this pipe when its writes are done; killing it earlier would prove
    // nothing.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        SqlitePreferenceStore store(file);
        store.Outbox().Add(Entry("record", "Adventure_1", "54"));
        store.Outbox().Add(Entry("record", "All", "54"));
        const int64_t sent = store.Outbox().Add(Entry("log", "Start", "Adventure_1"));
        // The removal must be on disk as well: the parent expects two entries, not three.
        store.Outbox().Remove(sent);
        const char verdict = store.IsDurable() ? '1' : '0';
        (void)!::write(ready[1], &verdict, 1);
        // Never returns, so the store's destructor does not run and cannot write anything late.
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char verdict = '0';
    // Blocks until the child reports. The parent has closed its own write end, so if the child
    // dies first, read returns 0 and the test fails instead of hanging.
    ASSERT_EQ(::read(ready[0], &verdict, 1), 1);
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(verdict, '1');

    SqlitePreferenceStore store(file);
    const auto entries = store.Outbox().Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "Adventure_1");
    EXPECT_EQ(entries[1].name, "All");
}

TEST_F(SqliteOutboxStoreTest, WithoutAFileTheEntriesLiveInMemory) {
    // Neither parent folder exists, and the store does not make them.
    SqlitePreferenceStore store(dir / "missing" / "deeper" / SqlitePreferenceStore::kFileName);
    ASSERT_FALSE(store.IsDurable());
    const int64_t first = store.Outbox().Add(Entry("record", "All", "3"));
    const int64_t second = store.Outbox().Add(Entry("record", "Survival_1", "3"));
    EXPECT_NE(first, second);
    EXPECT_EQ(store.Outbox().Count(), 2u);
    store.Outbox().Remove(first);
    ASSERT_EQ(store.Outbox().Count(), 1u);
    EXPECT_EQ(store.Outbox().Entries()[0].name, "Survival_1");
}

}  // namespace
}  // namespace platform::desktop

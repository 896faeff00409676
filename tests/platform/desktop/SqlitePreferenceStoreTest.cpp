/*
 * Checks the SQLite preference store: typed values, deletion, durability as soon as a setter
 * returns, recovery from a damaged file and the fallback to memory. Several tests write in an
 * inner scope and read with a second store on the same path, so the values must have passed
 * through the file. The damage test stands apart from the fixture because it needs a new folder
 * for each kind of damage. IsDurable separates a store working on a file from one that only holds
 * values in memory.
 */
#include "platform/desktop/SqlitePreferenceStore.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "support/LogCapture.h"

namespace platform::desktop {
namespace {

using engine::testing::LogCapture;

class SqlitePreferenceStoreTest : public ::testing::Test {
  protected:
    TempDir dir;
    std::filesystem::path file = dir / SqlitePreferenceStore::kFileName;
};

TEST_F(SqlitePreferenceStoreTest, ValuesOfEveryKindSurviveReopening) {
    {
        SqlitePreferenceStore store(file);
        ASSERT_TRUE(store.IsDurable());
        // A missing key reads as 0, so only HasKey can tell it from a stored zero.
        EXPECT_EQ(store.GetInt("LevelsUnlocked"), 0);
        EXPECT_FALSE(store.HasKey("LevelsUnlocked"));
        store.SetInt("LevelsUnlocked", 7);
        // The lowest 32-bit value checks the sign and the full range.
        store.SetInt("negative", INT32_MIN);
        // Compared exactly after reopening. 0.1f has no exact binary form, but widening a float to
        // double and back does not change it.
        store.SetFloat("MasterVolume", 0.1f);
        store.SetString("locationStatus", "{\"1\": \"ünï 'quoted'\"}");
        // An empty string is a stored value, so HasKey must still be true after reopening.
        store.SetString("empty", "");
        store.SetInt("LevelsUnlocked", 8);  // replaces
        store.SetInt("gone", 1);
        store.DeleteKey("gone");
    }
    SqlitePreferenceStore store(file);
    EXPECT_EQ(store.GetInt("LevelsUnlocked"), 8);
    EXPECT_EQ(store.GetInt("negative"), INT32_MIN);
    EXPECT_EQ(store.GetFloat("MasterVolume"), 0.1f);
    EXPECT_EQ(store.GetString("locationStatus"), "{\"1\": \"ünï 'quoted'\"}");
    EXPECT_TRUE(store.HasKey("empty"));
    EXPECT_EQ(store.GetString("empty"), "");
    EXPECT_FALSE(store.HasKey("gone"));
}

// A key read with a getter of another kind gives that kind's zero, and a
// setter of another kind replaces the key's kind, also on disk.
TEST_F(SqlitePreferenceStoreTest, ReadsOfAnotherKindGiveZero) {
    {
        SqlitePreferenceStore store(file);
        store.SetInt("i", 5);
        store.SetFloat("f", 2.5f);
        // Looks like a number, yet the number getters must give 0 and not 12: values are not
        // converted between kinds.
        store.SetString("s", "12");
        store.SetString("changed", "text");
        store.SetInt("changed", 3);
    }
    SqlitePreferenceStore store(file);
    EXPECT_EQ(store.GetFloat("i"), 0.0f);
    EXPECT_EQ(store.GetString("i"), "");
    EXPECT_EQ(store.GetInt("f"), 0);
    EXPECT_EQ(store.GetString("f"), "");
    EXPECT_EQ(store.GetInt("s"), 0);
    EXPECT_EQ(store.GetFloat("s"), 0.0f);
    EXPECT_EQ(store.GetInt("changed"), 3);
    EXPECT_EQ(store.GetString("changed"), "");
}

TEST_F(SqlitePreferenceStoreTest, DeleteAllErasesEveryKeyOnDisk) {
    {
        SqlitePreferenceStore store(file);
        store.SetInt("a", 1);
        store.SetString("b", "x");
        store.DeleteAll();
        EXPECT_FALSE(store.HasKey("a"));
        // The store must stay usable after DeleteAll, and this later value must not be erased with
        // the rest.
        store.SetInt("after", 2);
    }
    SqlitePreferenceStore store(file);
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_FALSE(store.HasKey("b"));
    EXPECT_EQ(store.GetInt("after"), 2);
}

// A child process sets values and dies the instant the setter returns,
// without closing the store; the values must be on disk.
TEST_F(SqlitePreferenceStoreTest, ValueIsDurableWhenSetReturns) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // _exit skips destructors, so the store is never closed properly. Status 0 tells the parent
    // that the store was on a file, and 3 that it was only in memory.
    if (child == 0) {
        SqlitePreferenceStore store(file);
        store.SetString("username", "PlayerOne");
        store.SetInt("GamesPlayed", 42);
        ::_exit(store.IsDurable() ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Separates a child that crashed from one that ended by itself but lost its values.
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    SqlitePreferenceStore store(file);
    EXPECT_EQ(store.GetString("username"), "PlayerOne");
    EXPECT_EQ(store.GetInt("GamesPlayed"), 42);
}

// Bytes that are no database at all, and a real store whose inner pages were
// overwritten (caught by the integrity check or the first read).
TEST(SqlitePreferenceStoreDamageTest, DamagedFileIsMovedAsideAndPlayGoesOn) {
    auto garbage = [](const std::filesystem::path& file) {
        // The 14 characters of text and 3 control bytes make the length of 17. With the padding
        // the file has 5017 bytes, more than one 4096-byte block.
        WriteFile(file, std::string("not a database\x01\x02\x03", 17) + std::string(5000, 'z'));
    };
    auto damagedPages = [](const std::filesystem::path& file) {
        {
            // Closing the store at the end of this scope lets SQLite bring any write-ahead log
            // into the main file before its bytes are read.
            SqlitePreferenceStore store(file);
            for (int i = 0; i < 500; ++i)
                store.SetString("key" + std::to_string(i), std::string(40, 'v'));
        }
        std::string bytes = ReadFile(file);
        // The file must be longer than the range overwritten next, or the fill would run past the
        // end of the string.
        ASSERT_GT(bytes.size(), 3u * 4096);
        // Overwrites bytes 4096 to 12287. The first 4096 bytes, with the SQLite header, stay
        // intact, so the file still looks like a database when it is opened.
        std::fill(bytes.begin() + 4096, bytes.begin() + 3 * 4096, '\xA5');
        WriteFile(file, bytes);
    };
    // Each lambda has its own type; the unary plus turns both into the same function pointer type,
    // so that they fit in one list.
    for (auto damage : {+garbage, +damagedPages}) {
        TempDir dir;
        const auto file = dir / SqlitePreferenceStore::kFileName;
        damage(file);
        // Taken after the damage, to show later that the file was moved aside byte for byte.
        const std::string damaged = ReadFile(file);

        // Starts after the damage is done, so that only the recovery is counted.
        LogCapture log;
        {
            SqlitePreferenceStore store(file);
            EXPECT_TRUE(store.IsDurable());
            EXPECT_FALSE(store.HasKey("key1"));
            store.SetInt("LevelsUnlocked", 4);
        }

        std::filesystem::path moved;
        // A write-ahead log may have been moved along with the database; names with -wal are
        // passed over because only the main file is compared.
        for (const auto& name : dir.Entries()) {
            if (name.rfind("prefs.sqlite3.corrupt-", 0) == 0 &&
                name.find("-wal") == std::string::npos) {
                moved = dir / name;
            }
        }
        ASSERT_FALSE(moved.empty()) << "folder has no moved-aside file";
        // prefs.sqlite3.corrupt-YYYYMMDD-HHMMSS
        EXPECT_EQ(moved.filename().string().size(),
                  std::string("prefs.sqlite3.corrupt-").size() + 15);
        EXPECT_EQ(ReadFile(moved), damaged);

        // Recovery counts as a warning and not an error, and the log must give both the old path
        // and the new one.
        ASSERT_EQ(log.Count("[warning]"), 1u) << log.Text();
        EXPECT_EQ(log.Count("[error]"), 0u) << log.Text();
        EXPECT_EQ(log.Count(file.string()), 1u) << log.Text();
        EXPECT_EQ(log.Count(moved.string()), 1u) << log.Text();

        // The replacement is a lasting store: it keeps the value set after the recovery and has
        // none of the old keys.
        SqlitePreferenceStore reopened(file);
        EXPECT_EQ(reopened.GetInt("LevelsUnlocked"), 4);
        EXPECT_FALSE(reopened.HasKey("key1"));
    }
}

TEST_F(SqlitePreferenceStoreTest, FallsBackToMemoryWhenNoFileCanBeMade) {
    LogCapture log;
    SqlitePreferenceStore store(dir / "missing-folder" / "prefs.sqlite3");
    EXPECT_FALSE(store.IsDurable());
    // Unlike a damaged file, which is replaced, this leaves nowhere to keep values, so it is
    // logged as an error.
    EXPECT_EQ(log.Count("[error]"), 1u) << log.Text();
    // Setting, reading and deleting still work, but only for the life of this store.
    store.SetString("Notifications", "ON");
    EXPECT_EQ(store.GetString("Notifications"), "ON");
    store.DeleteAll();
    EXPECT_FALSE(store.HasKey("Notifications"));
}

}  // namespace
}  // namespace platform::desktop

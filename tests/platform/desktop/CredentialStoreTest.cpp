/*
 * Checks the file-backed credential store on disk and the factory's choice of it. The store tests
 * read the raw file or open another instance on the same path, so what they check is the disk and
 * not one object's memory. The factory test points the session bus at nothing usable, times the
 * call and then works with the store it got. LogCapture is created before the code under test so
 * that it sees the lines logged there.
 */
#include <chrono>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "TestSupport.h"
#include "platform/desktop/CredentialStoreFactory.h"
#include "platform/desktop/FileCredentialStore.h"
#include "support/LogCapture.h"

namespace platform::desktop {
namespace {

using engine::testing::LogCapture;

TEST(FileCredentialStoreTest, PrivateFileRoundTripsAcrossReopening) {
    TempDir dir;
    const auto file = dir / FileCredentialStore::kFileName;
    {
        // The scope destroys this store before the file is examined and reopened.
        FileCredentialStore store(file);
        EXPECT_EQ(store.Get("passcode"), std::nullopt);
        // The quote and the newline must be escaped in JSON; parsing the file below shows that
        // they were.
        store.Set("passcode", "s3cr\"et\n");
        store.Set("other", "1");
        store.Set("gone", "2");
        store.Erase("gone");
    }
    ASSERT_TRUE(std::filesystem::exists(file));
    // Owner read and write only. Checked again at the end, because erasing must not widen it.
    EXPECT_EQ(Mode(file), 0600u);
    // Only the file itself: no temporary file is left behind.
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{FileCredentialStore::kFileName});
    EXPECT_EQ(nlohmann::json::parse(ReadFile(file)),
              (nlohmann::json{{"passcode", "s3cr\"et\n"}, {"other", "1"}}));

    FileCredentialStore reopened(file);
    EXPECT_EQ(reopened.Get("passcode"), "s3cr\"et\n");
    EXPECT_EQ(reopened.Get("gone"), std::nullopt);
    reopened.EraseAll();
    // A third instance reads the path while reopened is still alive, so the erasure must have
    // reached the file without waiting for a destructor.
    EXPECT_EQ(FileCredentialStore(file).Get("passcode"), std::nullopt);
    EXPECT_EQ(Mode(file), 0600u);
}

TEST(FileCredentialStoreTest, MalformedFileIsMovedAsideAndStoreStartsEmpty) {
    TempDir dir;
    const auto file = dir / FileCredentialStore::kFileName;
    WriteFile(file, "{\"passcode\": \"abc\"");  // cut short
    LogCapture log;
    FileCredentialStore store(file);
    EXPECT_EQ(store.Get("passcode"), std::nullopt);
    EXPECT_EQ(log.Count("[warning]"), 1u) << log.Text();
    auto entries = dir.Entries();
    ASSERT_EQ(entries.size(), 1u);
    // rfind from position 0 can match only at the start, so 0 means the name begins with this
    // prefix.
    EXPECT_EQ(entries[0].rfind("credentials.json.corrupt-", 0), 0u);
    EXPECT_EQ(ReadFile(dir / entries[0]), "{\"passcode\": \"abc\"");
}

// Without a reachable secret service the factory settles on the file backend
// quickly, says so at info level, and logs no value.
TEST(CredentialStoreFactoryTest, ChoosesFileWhenNoSecretServiceAnswers) {
    // Two ways to have no bus: the variable is absent, or it names a socket that does not exist.
    for (std::optional<std::string> bus :
         {std::optional<std::string>(), std::optional<std::string>("unix:path=/nonexistent/bus")}) {
        SCOPED_TRACE(bus.value_or("(unset)"));
        TempDir dir;
        EnvGuard env("DBUS_SESSION_BUS_ADDRESS", bus);
        LogCapture log;
        const auto start = std::chrono::steady_clock::now();
        auto store = CredentialStoreFactory::Create(DataFolder::Open(dir.Path().string()));
        EXPECT_LT(std::chrono::steady_clock::now() - start,
                  std::chrono::milliseconds(CredentialStoreFactory::kProbeTimeoutMs + 1000));
        // The cast gives null for another kind of store, and the assertion then stops before file
        // is used.
        auto* file = dynamic_cast<FileCredentialStore*>(store.get());
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->FilePath(), dir / FileCredentialStore::kFileName);
        store->Set("passcode", "hunter2-value");
        EXPECT_EQ(store->Get("passcode"), "hunter2-value");
        EXPECT_EQ(log.Count("[info] credentials are kept in the private file"), 1u) << log.Text();
        EXPECT_EQ(log.Count("hunter2-value"), 0u);
    }
}

}  // namespace
}  // namespace platform::desktop

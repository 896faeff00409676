// The database file and operator mistakes: a missing file, a read-only file,
// a second server, the file removed or replaced while serving, file modes,
// and the WAL's size under concurrent writers and readers.
#include <sys/stat.h>

#include <atomic>
#include <set>
#include <thread>

#include "ServerFixture.h"

namespace Korvane::Cryptsum::Server::Testing {
namespace {

namespace fs = std::filesystem;

std::set<std::string> FilesIn(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
    return names;
}

using StorageTest = ServerFixture;

TEST_F(StorageTest, NewFilesArePrivateAndAMissingFileIsCreatedOnlyWhenAsked) {
    for (const char* suffix : {"", "-wal", "-shm"}) {
        struct stat info {};
        ASSERT_EQ(::stat((settings_.databasePath + suffix).c_str(), &info), 0) << suffix;
        EXPECT_EQ(info.st_mode & 0777, 0600u) << suffix;
    }
    ServerSettings settings = settings_;
    settings.databasePath = (dir_ / "mistyped.db").string();
    settings.createDatabase = false;
    GameServer mistyped(settings);
    const std::string error = mistyped.Start();
    EXPECT_NE(error.find("does not exist"), std::string::npos) << error;
    EXPECT_NE(error.find("--create"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(settings.databasePath));
}

TEST_F(StorageTest, ReadOnlyDatabaseIsRefusedAtStartLeavingNothingBehind) {
    server_->Stop();
    server_.reset();  // closes the connections; SQLite removes its WAL files
    fs::permissions(settings_.databasePath, fs::perms::owner_read | fs::perms::group_read);
    const std::set<std::string> before = FilesIn(dir_);
    GameServer server(settings_);
    const std::string error = server.Start();
    EXPECT_NE(error.find("read-only"), std::string::npos) << error;
    EXPECT_FALSE(server.IsRunning());
    EXPECT_EQ(FilesIn(dir_), before);
    fs::permissions(settings_.databasePath, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(server.Start(), "");  // made writable again, the next start works
}

TEST_F(StorageTest, SecondServerOnTheSameFileIsRefused) {
    GameServer second(settings_);
    const std::string error = second.Start();
    EXPECT_NE(error.find("another server"), std::string::npos) << error;
    TestClient client(port_);
    EXPECT_TRUE(client.Authorize().success);  // the first one serves on
    server_->Stop();
    EXPECT_EQ(second.Start(), "");  // the lock goes with the server
}

class LostFileTest : public ServerFixture {
  protected:
    // After `act` on the file, writes and logins alike are refused, loudly.
    void ExpectEveryRequestRefusedAfter(void (*act)(const fs::path& db)) {
        TestClient client(port_);
        client.NewUser();
        ASSERT_TRUE(client.Call("&task=AppRecord&Value=5&Name=All").success);
        act(settings_.databasePath);
        Answer write = client.Call("&task=AppRecord&Value=6&Name=All");
        EXPECT_EQ(write.status, 503);
        EXPECT_EQ(write.error, "Server Error");
        EXPECT_EQ(client.Authorize().error, "Server Error");
        EXPECT_NE(LogText().find("removed or replaced"), std::string::npos);
    }
};

TEST_F(LostFileTest, FileRemovedWhileServing) {
    ExpectEveryRequestRefusedAfter([](const fs::path& db) { fs::remove(db); });
}

TEST_F(LostFileTest, FileReplacedWhileServing) {
    ExpectEveryRequestRefusedAfter([](const fs::path& db) {
        fs::copy_file(db, db.string() + ".copy");
        fs::rename(db.string() + ".copy", db);
    });
}

TEST_F(StorageTest, WalStaysBoundedUnderWritersAndReaders) {
    ServerSettings settings = settings_;
    settings.walCheckpointBytes = 256 * 1024;
    settings.threads = 8;
    Restart(settings);
    constexpr int kWriters = 6;
    constexpr int kWrites = 150;
    std::vector<std::unique_ptr<TestClient>> writers;
    for (int i = 0; i < kWriters; ++i) {
        writers.push_back(std::make_unique<TestClient>(port_));
        writers.back()->NewUser();
    }
    std::atomic<bool> done{false};
    std::atomic<std::uintmax_t> largest{0};
    std::atomic<int> failures{0};
    // Readers that always hold a snapshot somewhere keep the writers' own
    // checkpoints from resetting the WAL.
    std::vector<std::thread> threads;
    for (int r = 0; r < 2; ++r) {
        threads.emplace_back([&] {
            TestClient reader(port_);
            reader.NewUser();
            while (!done) reader.Call("&task=FetchRecords&Name=Wal&Limit=100");
        });
    }
    for (int w = 0; w < kWriters; ++w) {
        threads.emplace_back([&, w] {
            for (int i = 1; i <= kWrites; ++i) {
                Answer answer = writers[static_cast<std::size_t>(w)]->Call(
                    "&task=AppRecord&Name=Wal&Value=" + std::to_string(i) +
                    "&Data[pad]=" + std::string(500, 'a' + static_cast<char>(w)));
                if (!answer.success) ++failures;
            }
        });
    }
    std::thread sampler([&] {
        while (!done) {
            std::error_code ec;
            const std::uintmax_t size = fs::file_size(settings_.databasePath + "-wal", ec);
            if (!ec && size > largest) largest = size;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    for (std::size_t i = 2; i < threads.size(); ++i) threads[i].join();
    done = true;
    threads[0].join();
    threads[1].join();
    sampler.join();
    EXPECT_EQ(failures.load(), 0);
    // Each write adds a few pages; 900 of them without a reset would be
    // several megabytes.
    EXPECT_LT(largest.load(), 2u * 1024 * 1024) << "largest WAL " << largest.load();
}

}  // namespace
}  // namespace Korvane::Cryptsum::Server::Testing

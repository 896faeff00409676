// The record writer's groups: what queued while a group committed is the
// next group, and a group's outcome reaches each of its callers (a job that
// fails alone; a commit, or a transaction rolled back, that fails them all),
// whether they wait for it or are told through a completion.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "server/storage/Database.h"
#include "server/storage/GroupWriter.h"
#include "server/storage/Statement.h"

namespace Korvane::Cryptsum::Server::Testing {
namespace {

namespace fs = std::filesystem;

class GroupWriterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("cryptsum-group-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        std::string error;
        db_ = Database::Open((dir_ / "server.db").string(), 2, true, error);
        ASSERT_NE(db_, nullptr) << error;
        Database::Lease lease = db_->Acquire();
        ExecuteScript(lease.Get(), "CREATE TABLE marks (name TEXT PRIMARY KEY)");
    }
    void TearDown() override {
        db_.reset();
        fs::remove_all(dir_);
    }

    // A job that inserts a mark.
    static GroupWriter::Job Mark(std::string name) {
        return [name = std::move(name)](sqlite3* db) {
            Statement st(db, "INSERT INTO marks (name) VALUES (?1)");
            st.Bind(1, name);
            st.Run();
        };
    }

    bool HasMark(const std::string& name) {
        Database::Lease lease = db_->Acquire();
        Statement st(lease.Get(), "SELECT 1 FROM marks WHERE name = ?1");
        st.Bind(1, name);
        return st.Step();
    }

    // Runs `first` in a group of its own and holds that group open until
    // `jobs` are all queued behind it, so that they form the next group.
    // Returns each job's answer, in the order given (the group's own order is
    // the order in which the callers queued).
    std::vector<std::string> RunAsOneGroup(std::vector<GroupWriter::Job> jobs) {
        GroupWriter& writer = db_->Writer();
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        std::atomic<bool> holding{false};
        std::thread holder([&] {
            writer.Run([&](sqlite3*) {
                holding = true;
                released.wait();
            });
        });
        while (!holding) std::this_thread::yield();
        std::vector<std::future<std::string>> answers;
        for (GroupWriter::Job& job : jobs)
            answers.push_back(std::async(
                std::launch::async, [&writer, job = std::move(job)] { return writer.Run(job); }));
        while (writer.Queued() < jobs.size()) std::this_thread::yield();
        const std::size_t groupsBefore = writer.Groups();
        release.set_value();
        holder.join();
        std::vector<std::string> result;
        for (auto& answer : answers) result.push_back(answer.get());
        EXPECT_EQ(writer.Groups(), groupsBefore + 2) << "the queued jobs were not one group";
        return result;
    }

    fs::path dir_;
    std::unique_ptr<Database> db_;
};

TEST_F(GroupWriterTest, WhatQueuedDuringACommitIsOneGroupAndVisibleOnceAnswered) {
    std::vector<GroupWriter::Job> jobs;
    for (int i = 0; i < 20; ++i) jobs.push_back(Mark("m" + std::to_string(i)));
    for (const std::string& answer : RunAsOneGroup(std::move(jobs))) EXPECT_EQ(answer, "");
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(HasMark("m" + std::to_string(i))) << i;

    // Many callers at once: every answered job is stored, in fewer commits
    // than jobs or not, and none is answered before it is readable.
    std::atomic<int> missing{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < 8; ++t) {
        callers.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                const std::string name = "c" + std::to_string(t) + "-" + std::to_string(i);
                if (!db_->Writer().Run(Mark(name)).empty() || !HasMark(name)) ++missing;
            }
        });
    }
    for (std::thread& caller : callers) caller.join();
    EXPECT_EQ(missing.load(), 0);
}

TEST_F(GroupWriterTest, APostedJobIsToldOnlyOnceItsGroupIsCommitted) {
    // Posted from one thread without waiting: each completion must find its own mark already
    // readable from another connection, and none is told twice or left untold.
    constexpr int kJobs = 200;
    std::atomic<int> told{0};
    std::atomic<int> unreadable{0};
    std::promise<void> allTold;
    for (int i = 0; i < kJobs; ++i) {
        const std::string name = "p" + std::to_string(i);
        db_->Writer().Post(Mark(name), [&, name](sqlite3*, std::string error) {
            if (!error.empty() || !HasMark(name)) ++unreadable;
            if (++told == kJobs) allTold.set_value();
        });
    }
    allTold.get_future().wait();
    EXPECT_EQ(unreadable.load(), 0);

    // After Stop, a posted job is refused at once, and never runs.
    db_->Writer().Stop();
    std::string refused;
    db_->Writer().Post(Mark("late"),
                       [&](sqlite3*, std::string error) { refused = std::move(error); });
    EXPECT_NE(refused, "");
    EXPECT_FALSE(HasMark("late"));
}

TEST_F(GroupWriterTest, APostBeyondTheQueueLimitIsRefusedAndNeverRuns) {
    GroupWriter& writer = db_->Writer();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> holding{false};
    writer.Post(
        [&](sqlite3*) {
            holding = true;
            released.wait();
        },
        [](sqlite3*, std::string) {});
    while (!holding) std::this_thread::yield();
    std::atomic<int> told{0};
    auto tell = [&](sqlite3*, std::string error) {
        EXPECT_EQ(error, "");
        ++told;
    };
    EXPECT_TRUE(writer.TryPost(Mark("q1"), tell, 2));
    EXPECT_TRUE(writer.TryPost(Mark("q2"), tell, 2));
    EXPECT_FALSE(writer.TryPost(Mark("refused"), tell, 2));
    release.set_value();
    writer.Run([](sqlite3*) {});  // after the two queued ones
    EXPECT_EQ(told.load(), 2);
    EXPECT_TRUE(HasMark("q1"));
    EXPECT_TRUE(HasMark("q2"));
    EXPECT_FALSE(HasMark("refused"));
}

TEST_F(GroupWriterTest, AFailingJobFailsAloneAndAFailedCommitFailsEveryone) {
    // The second job writes a mark, then fails on a duplicate of it: its
    // mark is undone, the others' stay (the group's order is the queue's).
    std::vector<GroupWriter::Job> jobs;
    jobs.push_back(Mark("before"));
    jobs.push_back([](sqlite3* db) {
        Mark("undone")(db);
        Mark("undone")(db);
    });
    jobs.push_back(Mark("after"));
    std::vector<std::string> answers = RunAsOneGroup(std::move(jobs));
    EXPECT_EQ(answers[0], "");
    EXPECT_NE(answers[1], "");
    EXPECT_EQ(answers[2], "");
    EXPECT_TRUE(HasMark("before"));
    EXPECT_FALSE(HasMark("undone"));
    EXPECT_TRUE(HasMark("after"));

    // A deferred foreign key that is broken only shows at COMMIT: the whole
    // group is rolled back and no one in it is told it succeeded.
    {
        Database::Lease lease = db_->Acquire();
        ExecuteScript(lease.Get(),
                      "CREATE TABLE owners (id INTEGER PRIMARY KEY);"
                      "CREATE TABLE owned (owner INTEGER REFERENCES owners(id)"
                      " DEFERRABLE INITIALLY DEFERRED)");
    }
    jobs.clear();
    jobs.push_back(Mark("lost1"));
    jobs.push_back([](sqlite3* db) { Statement(db, "INSERT INTO owned VALUES (42)").Run(); });
    jobs.push_back(Mark("lost2"));
    answers = RunAsOneGroup(std::move(jobs));
    for (const std::string& answer : answers)
        EXPECT_NE(answer.find("group commit failed"), std::string::npos) << answer;
    EXPECT_FALSE(HasMark("lost1"));
    EXPECT_FALSE(HasMark("lost2"));
    // A job whose error makes SQLite roll the whole transaction back (as a
    // full disk can): the jobs before it are lost with it, so no one is told
    // "done", and the jobs after it do not run outside a transaction.
    {
        Database::Lease lease = db_->Acquire();
        ExecuteScript(lease.Get(),
                      "CREATE TABLE boom (x INTEGER);"
                      "CREATE TRIGGER boom_all BEFORE INSERT ON boom"
                      " BEGIN SELECT RAISE(ROLLBACK, 'everything undone'); END");
    }
    jobs.clear();
    jobs.push_back(Mark("lost3"));
    jobs.push_back([](sqlite3* db) { Statement(db, "INSERT INTO boom VALUES (1)").Run(); });
    jobs.push_back(Mark("lost4"));
    answers = RunAsOneGroup(std::move(jobs));
    for (const std::string& answer : answers) EXPECT_NE(answer, "");
    EXPECT_FALSE(HasMark("lost3"));
    EXPECT_FALSE(HasMark("lost4"));

    // The writer goes on with the next group.
    EXPECT_EQ(db_->Writer().Run(Mark("next")), "");
    EXPECT_TRUE(HasMark("next"));
}

}  // namespace
}  // namespace Korvane::Cryptsum::Server::Testing

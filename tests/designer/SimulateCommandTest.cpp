// The designer's "simulate" subcommand: the threshold rule, and whole runs of the
// shipped levels.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "DesignerApp.h"
#include "SimulateCommand.h"

namespace {

using Korvane::Cryptsum::DesignerApp;
using Korvane::Cryptsum::SimulateCommand;
using Json = nlohmann::json;

struct Result {
    int status;
    std::string out;
    std::string err;
};

Result Simulate(std::vector<std::string> args) {
    args.insert(args.begin(), {"cryptsum-designer", "simulate"});
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    std::ostringstream out, err;
    int status = DesignerApp::Main(static_cast<int>(argv.size()), argv.data(), out, err);
    return {status, out.str(), err.str()};
}

TEST(SimulateCommand, ThresholdsComeFromPercentilesAndAlwaysRise) {
    struct Case {
        std::vector<std::int32_t> scores;  // sorted
        std::vector<std::int32_t> expected;
    };
    const std::vector<Case> cases = {
        // Ten scores: nearest ranks 3, 5, 8 and 9.
        {{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}, {30, 50, 80, 90}},
        // One score: every percentile is it, so the later stars step up by one.
        {{42}, {42, 43, 44, 45}},
        // Ties in the middle are pushed apart.
        {{5, 7, 7, 7, 7, 7, 7, 9}, {7, 8, 9, 10}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SimulateCommand::SuggestThresholds(c.scores), c.expected);
    }
    const std::vector<std::int32_t> ten = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
    EXPECT_EQ(SimulateCommand::Percentile(ten, 0.10), 10);
    EXPECT_EQ(SimulateCommand::Percentile(ten, 0.0), 10) << "rank 0 reads the lowest";
    EXPECT_EQ(SimulateCommand::Percentile(ten, 1.0), 100);
}

TEST(SimulateCommand, PlaysWholeAdventureRunsRepeatably) {
    Result r =
        Simulate({"--level", "Adventure_1", "--runs", "3", "--digit-delay", "0.2", "--seed", "5"});
    ASSERT_EQ(r.status, 0) << r.err;
    const Json line = Json::parse(r.out);
    EXPECT_EQ(line["level"], "Adventure_1");
    EXPECT_EQ(line["mode"], "Adventure");
    EXPECT_EQ(line["runs"], 3);
    // A quick bot wins the first level, and every won run plays both rooms.
    EXPECT_EQ(line["won"], 3);
    EXPECT_DOUBLE_EQ(line["winRate"].get<double>(), 1.0);
    EXPECT_EQ(line["lost"], 0);
    EXPECT_EQ(line["unfinished"], 0);
    EXPECT_EQ(line["roomsPlayed"], 6);
    const int p10 = line["p10"], p50 = line["p50"], p90 = line["p90"];
    EXPECT_GT(p10, 0);
    EXPECT_LE(p10, p50);
    EXPECT_LE(p50, p90);
    const Json& s = line["suggested"];
    EXPECT_LT(s["TwoStarsScore"].get<int>(), s["ThreeStarsScore"].get<int>());
    EXPECT_LT(s["ThreeStarsScore"].get<int>(), s["FourStarsScore"].get<int>());
    EXPECT_LT(s["FourStarsScore"].get<int>(), s["FiveStarsScore"].get<int>());

    EXPECT_EQ(
        Simulate({"--level", "Adventure_1", "--runs", "3", "--digit-delay", "0.2", "--seed", "5"})
            .out,
        r.out)
        << "the same seed plays the same runs";
}

TEST(SimulateCommand, CountsOnlyWonRunsAsWon) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int won, lost, unfinished;
        bool spread;  // percentiles and suggested thresholds present
    };
    const std::vector<Case> cases = {
        // A bot that gets nearly every digit wrong loses its rooms: nothing to suggest.
        {"lost Adventure runs",
         {"--level", "Adventure_1", "--runs", "2", "--error-rate", "0.95", "--seed", "2"},
         0,
         2,
         0,
         false},
        // A room still undecided at the limit is neither won nor lost.
        {"Adventure runs cut short",
         {"--level", "Adventure_1", "--runs", "2", "--digit-delay", "0.2", "--max-seconds", "5",
          "--seed", "2"},
         0,
         0,
         2,
         false},
        // Every Survival run that ends is lost; its seconds survived make the spread.
        {"Survival runs that end",
         {"--level", "Survival_1", "--runs", "2", "--error-rate", "0.95", "--seed", "2"},
         0,
         2,
         0,
         true},
        // A Survival run still alive at the limit has no score to rank.
        {"Survival runs cut short",
         {"--level", "Survival_1", "--runs", "1", "--digit-delay", "0.1", "--max-seconds", "15",
          "--seed", "4"},
         0,
         0,
         1,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Result r = Simulate(c.args);
        ASSERT_EQ(r.status, 0) << r.err;
        const Json line = Json::parse(r.out);
        EXPECT_EQ(line["won"], c.won);
        EXPECT_DOUBLE_EQ(line["winRate"].get<double>(), 0.0);
        EXPECT_EQ(line["lost"], c.lost);
        EXPECT_EQ(line["unfinished"], c.unfinished);
        EXPECT_EQ(line["p50"].is_null(), !c.spread);
        EXPECT_EQ(line["suggested"].is_null(), !c.spread);
        if (c.spread) {
            EXPECT_GT(line["p10"].get<int>(), 0) << "seconds survived";
        }
    }
}

TEST(SimulateCommand, RefusesUnknownLevelsAndBadOptions) {
    Result missing = Simulate({"--level", "NoSuchLevel", "--runs", "1"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("NoSuchLevel"), std::string::npos);
    EXPECT_NE(Simulate({"--level", "Adventure_1", "--runs", "0"}).status, 0);
    EXPECT_NE(Simulate({"--level", "Adventure_1"}).status, 0) << "--runs is required";
    EXPECT_NE(Simulate({"--level", "Adventure_1", "--runs", "1", "--error-rate", "2"}).status, 0);
}

}  // namespace

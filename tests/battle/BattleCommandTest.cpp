// The designer's "battle" subcommand on the shipped data set.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "DesignerApp.h"

namespace {

using Korvane::Cryptsum::DesignerApp;

// What one run of the command leaves behind: its exit status and the text of both streams.
struct DesignerRun {
    int status;
    std::string out;
    std::string err;
};

// Runs the command inside the test process, with string streams in place of the console. The
// program's name goes in first, as argv[0].
DesignerRun Designer(std::vector<std::string> args) {
    args.insert(args.begin(), "cryptsum-designer");
    // The pointers are taken only after the insert, which may move the strings; args then stays
    // unchanged until Main returns.
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    std::ostringstream out, err;
    int status = DesignerApp::Main(static_cast<int>(argv.size()), argv.data(), out, err);
    return {status, out.str(), err.str()};
}

TEST(BattleCommand, TheBotPlaysARoomAndPrintsOneLine) {
    DesignerRun run = Designer({"battle", "--level", "Adventure_1", "--seed", "3"});
    ASSERT_EQ(run.status, 0) << run.err;
    auto line = nlohmann::json::parse(run.out);
    EXPECT_EQ(line["outcome"], "won");
    EXPECT_GT(line["seconds"].get<int>(), 0);
    EXPECT_EQ(line["spawned"], line["killed"]);
    // A monster may carry several shields, so the number broken can exceed the number killed.
    EXPECT_GE(line["shields"].get<int>(), line["killed"].get<int>());
    EXPECT_EQ(line["wrong"], 0);
    EXPECT_EQ(line["suddenDeaths"], 0);
    // The same seed plays the same room.
    EXPECT_EQ(Designer({"battle", "--level", "Adventure_1", "--seed", "3"}).out, run.out);

    // A slow, careless player still types some wrong answers.
    auto careless =
        nlohmann::json::parse(Designer({"battle", "--level", "Adventure_1", "--room", "2", "--seed",
                                        "3", "--error-rate", "0.5", "--digit-delay", "0.2"})
                                  .out);
    // The seed is fixed here too, so an error rate of 0.5 does not make this check a matter of
    // luck.
    EXPECT_GT(careless["wrong"].get<int>(), 0);
}

// Bad input must give a non-zero status: an unknown level is named in the error text, a missing
// room prints no result line, and an error rate of 2 is refused.
TEST(BattleCommand, UnknownLevelOrRoomIsAnError) {
    DesignerRun level = Designer({"battle", "--level", "Nowhere"});
    EXPECT_NE(level.status, 0);
    EXPECT_NE(level.err.find("Nowhere"), std::string::npos);
    DesignerRun room = Designer({"battle", "--level", "Adventure_1", "--room", "9"});
    EXPECT_NE(room.status, 0);
    EXPECT_TRUE(room.out.empty());
    EXPECT_NE(Designer({"battle", "--level", "Adventure_1", "--error-rate", "2"}).status, 0);
}

}  // namespace

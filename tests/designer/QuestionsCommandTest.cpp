/*
 * Runs the designer's questions command inside the test process, with its output and errors caught
 * in strings. Normal output is one JSON object per question and line, while a summary is a single
 * object. The tests redo the arithmetic, repeat a seed, add up the summary and pass arguments that
 * must be refused.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "DesignerApp.h"

using Korvane::Cryptsum::DesignerApp;
using Json = nlohmann::json;

namespace {

struct Result {
    int status;
    std::string out;
    std::string err;
    // Parses each output line by itself, so a line that is not complete JSON throws and fails the
    // test. Empty output gives an empty list.
    std::vector<Json> lines() const {
        std::vector<Json> parsed;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) parsed.push_back(Json::parse(line));
        return parsed;
    }
};

Result RunDesigner(std::vector<std::string> args) {
    // The program name goes in before the pointers are collected, because inserting moves the
    // strings and would leave earlier pointers dangling.
    args.insert(args.begin(), "cryptsum-designer");
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    std::ostringstream out, err;
    int status = DesignerApp::Main(static_cast<int>(argv.size()), argv.data(), out, err);
    return {status, out.str(), err.str()};
}

}  // namespace

TEST(QuestionsCommand, PrintsOneQuestionObjectPerLine) {
    struct Case {
        const char* type;
        const char* level;
    };
    const Case cases[] = {{"Sum", "2"},
                          {"Subtraction", "5"},
                          {"Division", "1"},
                          {"Multiplication", "10"},
                          {"Exponential", "3"}};
    for (const auto& c : cases) {
        Result r = RunDesigner(
            {"questions", "--type", c.type, "--level", c.level, "--count", "40", "--seed", "11"});
        ASSERT_EQ(r.status, 0) << r.err;
        auto lines = r.lines();
        ASSERT_EQ(lines.size(), 40u);
        for (const auto& q : lines) {
            EXPECT_EQ(q["type"], c.type);
            EXPECT_EQ(q["level"], std::stoi(c.level));
            const long x = q["x"], y = q["y"], answer = q["answer"];
            const std::string type = c.type;
            const std::string text = q["text"];
            if (type == "Sum") {
                EXPECT_EQ(x + y, answer);
            } else if (type == "Subtraction") {
                EXPECT_EQ(x - y, answer);
            } else if (type == "Division") {
                // Multiplying back also proves that the division leaves no remainder, which a
                // check with integer division would miss.
                EXPECT_EQ(y * answer, x);
            } else if (type == "Multiplication") {
                EXPECT_EQ(x * y, answer);
            }
            if (type == "Exponential") {
                // The power is computed in floating point, so it is rounded to the nearest whole
                // number before comparing.
                EXPECT_EQ(std::lround(std::pow(x, y)), answer);
                EXPECT_EQ(text, std::to_string(x) + "<sup>" + std::to_string(y) + "</sup> =");
            }
        }
    }
}

TEST(QuestionsCommand, SameSeedSameQuestionsAndTheMemoryIsShared) {
    auto a =
        RunDesigner({"questions", "--type", "Sum", "--level", "1", "--count", "30", "--seed", "5"});
    auto b =
        RunDesigner({"questions", "--type", "Sum", "--level", "1", "--count", "30", "--seed", "5"});
    EXPECT_EQ(a.out, b.out);
    // Level1 sums have ten answers; with one shared memory no answer repeats within five.
    auto lines = a.lines();
    for (std::size_t i = 1; i < lines.size(); ++i) {
        for (std::size_t back = 1; back <= 4 && back <= i; ++back)
            EXPECT_NE(lines[i]["answer"], lines[i - back]["answer"]) << i;
    }
}

// The counts per answer must add up to the 500 questions asked for, so none is lost or counted
// twice. Answers are the keys of a JSON object and therefore text, hence the comparison with "7",
// which must not occur although it lies between the smallest answer 2 and the largest 9.
TEST(QuestionsCommand, SummaryCountsEveryAnswer) {
    Result r = RunDesigner({"questions", "--type", "Multiplication", "--level", "1", "--count",
                            "500", "--seed", "3", "--summary"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto lines = r.lines();
    ASSERT_EQ(lines.size(), 1u);
    const Json& s = lines[0];
    EXPECT_EQ(s["count"], 500);
    long total = 0;
    for (const auto& [answer, n] : s["answers"].items()) {
        EXPECT_NE(answer, "7");
        total += n.get<long>();
    }
    EXPECT_EQ(total, 500);
    EXPECT_EQ(s["min"], 2);
    EXPECT_EQ(s["max"], 9);
}

TEST(QuestionsCommand, RejectsBadArguments) {
    // The rows are an unknown type, a level just above and just below 1 to 10, a missing count and
    // an unknown command. The first row spells out its type because the bare braces after it give
    // the compiler nothing to deduce one from.
    for (std::vector<std::string> args : {
             std::vector<std::string>{"questions", "--type", "Modulo", "--level", "1", "--count",
                                      "1"},
             {"questions", "--type", "Sum", "--level", "11", "--count", "1"},
             {"questions", "--type", "Sum", "--level", "0", "--count", "1"},
             {"questions", "--type", "Sum", "--level", "1"},
             {"nothing"},
         }) {
        Result r = RunDesigner(args);
        EXPECT_NE(r.status, 0) << args.back();
        // A refused call must not have printed any question before failing; each question object
        // would contain "type".
        EXPECT_TRUE(r.out.empty() || r.out.find("type") == std::string::npos);
    }
}

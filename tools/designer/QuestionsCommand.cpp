/*
 * Draws a series of questions through the game's own generator and prints them one by one or as a
 * count of answers. Run seeds the random source and empties the recent-answer memory once, before
 * the loop, so later draws can still depend on earlier ones. A single name table serves the
 * conversions between text and type in both directions.
 */
#include "QuestionsCommand.h"

#include <algorithm>
#include <map>

#include <nlohmann/json.hpp>

#include "questions/GameRandom.h"
#include "questions/SumsQuestion.h"
#include "questions/SumsTemplate.h"

namespace Korvane::Cryptsum {

namespace {

using SumsType = MonstersData::SumsType;
using Json = nlohmann::ordered_json;

// The spellings have to agree with the IsMember list in Register: a name accepted there but absent
// here ends Run with status 2.
constexpr std::pair<const char*, SumsType> kTypes[] = {{"Sum", SumsType::Sum},
                                                       {"Subtraction", SumsType::Subtraction},
                                                       {"Division", SumsType::Division},
                                                       {"Multiplication", SumsType::Multiplication},
                                                       {"Exponential", SumsType::Exponential}};

}  // namespace

std::optional<SumsType> QuestionsCommand::ParseType(const std::string& name) {
    for (const auto& [text, type] : kTypes) {
        if (name == text) return type;
    }
    return std::nullopt;
}

std::string QuestionsCommand::TypeName(SumsType type) {
    for (const auto& [text, value] : kTypes) {
        if (value == type) return text;
    }
    // A value outside the table falls back to "Sum" instead of failing.
    return "Sum";
}

CLI::App* QuestionsCommand::Register(CLI::App& app) {
    CLI::App* command = app.add_subcommand(
        "questions", "Draw questions of one type and level as a battle's shields do");
    command->add_option("--type", type_, "Question type")
        ->required()
        ->check(CLI::IsMember({"Sum", "Subtraction", "Division", "Multiplication", "Exponential"}));
    command->add_option("--level", level_, "Question level, 1 to 10")
        ->required()
        ->check(CLI::Range(1, 10));
    command->add_option("--count", count_, "How many questions to draw")
        ->required()
        ->check(CLI::Range(0, 100000000));
    command->add_option("--seed", seed_, "Seed of the play random source (default: the clock)");
    command->add_flag("--summary", summary_, "Print the distribution of the answers instead");
    return command;
}

int QuestionsCommand::Run(std::ostream& out, std::ostream& err) {
    auto type = ParseType(type_);
    if (!type) {
        err << "unknown question type: " << type_ << '\n';
        return 2;
    }
    // The option counts from 1 and the enum value from 0, so level 1 becomes 0 and level 10
    // becomes 9.
    const auto level = static_cast<MonstersData::SumsLevel>(level_ - 1);
    if (seed_)
        GameRandom::Seed(*seed_);
    else
        GameRandom::SeedFromClock();
    // A battle starts with an empty memory.
    SumsTemplate::lastSolutions.clear();

    // The map keeps its keys sorted, which is why its first and last entries serve as minimum and
    // maximum below.
    std::map<std::int32_t, std::int64_t> answers;
    for (int i = 0; i < count_; ++i) {
        SumsTemplate shield;  // every shield is a generator of its own
        SumsQuestion q = SumsQuestion::Draw(shield, level, *type);
        if (summary_) {
            ++answers[q.answer];
            continue;
        }
        Json line;
        line["type"] = type_;
        line["level"] = level_;
        line["x"] = q.x;
        line["y"] = q.y;
        line["answer"] = q.answer;
        line["text"] = q.Text();
        out << line.dump() << '\n';
    }
    if (summary_) {
        Json summary;
        summary["type"] = type_;
        summary["level"] = level_;
        summary["count"] = count_;
        summary["distinct"] = answers.size();
        // With --count 0 there are no answers, so min and max are left out instead of reading an
        // empty map.
        if (!answers.empty()) {
            summary["min"] = answers.begin()->first;
            summary["max"] = answers.rbegin()->first;
        }
        // Starting from an explicit object makes an empty distribution print as {} and not null.
        // Keys are inserted in ascending numeric order, and ordered_json keeps that order, so 9
        // comes before 10.
        Json distribution = Json::object();
        for (const auto& [answer, n] : answers) distribution[std::to_string(answer)] = n;
        summary["answers"] = distribution;
        out << summary.dump() << '\n';
    }
    return 0;
}

}  // namespace Korvane::Cryptsum

#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "DesignerCommand.h"
#include "questions/MonstersData.h"

namespace Korvane::Cryptsum {

// "questions": draws questions of one type and level in a row, each through a fresh
// generator sharing the recent-answer memory as the shields of a battle do, and prints
// one JSON object a line, or with --summary the distribution of the answers.
class QuestionsCommand : public DesignerCommand {
  public:
    CLI::App* Register(CLI::App& app) override;
    int Run(std::ostream& out, std::ostream& err) override;

    static std::optional<MonstersData::SumsType> ParseType(const std::string& name);
    static std::string TypeName(MonstersData::SumsType type);

  private:
    std::string type_;
    int level_ = 1;
    int count_ = 10;
    std::optional<std::uint64_t> seed_;
    bool summary_ = false;
};

}  // namespace Korvane::Cryptsum

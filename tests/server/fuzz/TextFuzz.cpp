// The text templates on arbitrary text: no crash, no endless loop, and a
// rendering that reports itself complete holds no template syntax. The input's
// first line is the template; the next lines are "name=value" variables, and
// lines "{name}=text" other templates it may refer to.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/text/TextController.h"
#include "framework/text/TextTemplate.h"
#include "framework/util/UtilityController.h"

using Korvane::Selvo::TextController;
using Korvane::Selvo::TextTemplate;

namespace {

std::vector<std::string> Lines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t begin = 0;
    while (begin <= text.size()) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string_view::npos) end = text.size();
        lines.emplace_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Korvane::Selvo::UtilityController::Seed(static_cast<std::uint32_t>(size));
    const std::vector<std::string> lines =
        Lines(std::string_view(reinterpret_cast<const char*>(data), size));
    TextTemplate main;
    main.Template = lines[0];
    TextTemplate::Vars vars;
    TextTemplate::Registry templates;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string name = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        if (name.size() > 2 && name.front() == '{' && name.back() == '}') {
            templates[name.substr(1, name.size() - 2)].Template = value;
        } else {
            vars[name] = value;
        }
    }
    const std::string rendered = main.Parse(&vars, &templates);
    if (!main.text.empty() && (main.text != rendered || rendered.find("<<") != std::string::npos ||
                               rendered.find("||") != std::string::npos))
        std::abort();

    // The word test on the same texts, both ways; "@" patterns are regular
    // expressions of the game's own data, not its input, and are left out.
    if (lines.size() > 1 && (lines[1].empty() || lines[1][0] != '@')) {
        TextController::TextContains(lines[0], lines[1], false);
        TextController::TextContains(lines[0], lines[1], true);
    }
    TextController::ParseA(lines[0]);

    TextController::Templates set;
    set[1] = main;
    TextController::Context context;
    for (const auto& [name, value] : vars) context[name] = value;
    TextController::ChooseText(&set, &vars, &context);
    return 0;
}

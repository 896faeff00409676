#pragma once

#include <string>

namespace Korvane::Cryptsum {

// One fault found while loading the data assets: the file, the record inside it (empty
// for a whole-file record) and the field path, with what is wrong.
struct DataProblem {
    std::string file;
    std::string record;
    std::string field;
    std::string message;

    // "file: record: field: message", leaving out the parts that are empty.
    std::string ToString() const {
        std::string text = file;
        for (const std::string* part : {&record, &field, &message}) {
            if (part->empty()) continue;
            text += text.empty() ? "" : ": ";
            text += *part;
        }
        return text;
    }
};

}  // namespace Korvane::Cryptsum

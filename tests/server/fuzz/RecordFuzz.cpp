// The JSON record mapping on arbitrary text, as the server's answers reach it:
// no crash, and for every record class a record read from a document, written
// out and read again writes the same text (the mapping is stable after one
// pass).
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/LevelData.h"
#include "framework/data/AppRecordData.h"
#include "framework/data/LevelRecordData.h"
#include "framework/text/TextTemplate.h"
#include "framework/text/Variable.h"
#include "records/EventData.h"
#include "records/PerformanceData.h"
#include "records/PlayerRankData.h"

namespace {

using Json = Korvane::Selvo::BaseObject::Json;

// One property of every type the mapping converts, which the game's records do
// not all use (no record has a float yet).
class EveryType : public Korvane::Selvo::BaseObject {
  public:
    std::string Text;
    std::int32_t Int = 0;
    float Float = 0;
    bool Flag = false;
    std::vector<std::int32_t> Ints;
    std::vector<float> Floats;
    std::vector<std::string> Texts;
    std::optional<Json> Maybe;
    Korvane::Selvo::OrderedMap<std::string, std::string> Map;

  protected:
    void MapProperties(Korvane::Selvo::PropertyList& properties) override {
        properties("Text", Text)("Int", Int)("Float", Float)("Flag", Flag)("Ints", Ints)(
            "Floats", Floats)("Texts", Texts)("Maybe", Maybe)("Map", Map);
    }
};

template <class Record>
void RoundTrip(const Json& row) {
    Record first;
    first.Set(row);
    const std::string written = first.ToJson();
    const Json reread = Json::parse(written, nullptr, false);
    if (reread.is_discarded()) std::abort();
    Record second;
    second.Set(reread);
    if (second.ToJson() != written) std::abort();
}

void EveryRecord(const Json& row) {
    RoundTrip<Korvane::Selvo::AppRecordData>(row);
    RoundTrip<LevelRecordData>(row);
    RoundTrip<EventData>(row);
    RoundTrip<Korvane::Cryptsum::PerformanceData>(row);
    RoundTrip<Korvane::Cryptsum::PlayerRankData>(row);
    RoundTrip<Korvane::Selvo::TextTemplate>(row);
    RoundTrip<Korvane::Cryptsum::LevelData>(row);
    RoundTrip<EveryType>(row);
    // The list reader and the variable reader have members the text form leaves out.
    const EventData event = EventData::FromRow(row);
    for (const auto& [index, text] : event.Params) {
        if (text.find('"') != std::string::npos) std::abort();
    }
    Korvane::Selvo::Variable variable;
    variable.Set(row);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Json document = Json::parse(reinterpret_cast<const char*>(data),
                                      reinterpret_cast<const char*>(data) + size, nullptr, false);
    if (document.is_discarded()) return 0;
    // The server answers with one row or a list of them.
    if (document.is_array()) {
        for (const Json& row : document) EveryRecord(row);
    } else {
        EveryRecord(document);
    }
    return 0;
}

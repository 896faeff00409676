/*
 * Turns the card file into checked cards and a list of readable problems. Load reads the whole
 * file and hands its text to Parse, which judges each entry on its own, so one bad card does not
 * cost the others. A file that cannot be read and malformed JSON are reported in the same list
 * rather than thrown.
 */
#include "services/ads/house/HouseAdCards.h"

#include <fstream>
#include <set>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "services/settings/OpenURL.h"

namespace {

// Characters of a UTF-8 text (its non-continuation bytes).
std::size_t Characters(const std::string& text) {
    // The limits count characters, not bytes: "é" is stored as 0xC3 0xA9, the second byte is a
    // continuation and is skipped, and the result is 1.
    std::size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

HouseAdCards::LoadResult HouseAdCards::Load(const std::filesystem::path& assetsDir) {
    const std::filesystem::path file = assetsDir / kFile;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        LoadResult result;
        result.problems.push_back(fmt::format("{}: cannot be read", file.string()));
        return result;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), file.string());
}

HouseAdCards::LoadResult HouseAdCards::Parse(const std::string& json, const std::string& where) {
    LoadResult result;
    // With exceptions off, malformed text gives a discarded value, which is not an object and so
    // ends in the problem reported below.
    const nlohmann::json doc = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
    const auto cards = doc.is_object() ? doc.find("cards") : doc.end();
    // The order of the tests matters: cards is dereferenced only once it is known to point at a
    // member.
    if (!doc.is_object() || cards == doc.end() || !cards->is_array()) {
        result.problems.push_back(
            fmt::format("{}: must be a JSON object with a \"cards\" array", where));
        return result;
    }
    std::set<std::string> ids;
    for (std::size_t i = 0; i < cards->size(); ++i) {
        const nlohmann::json& entry = (*cards)[i];
        // The later checks compare against this count: if it has not grown, this entry has no
        // problem so far.
        const std::size_t before = result.problems.size();
        auto problem = [&](const std::string& what) {
            result.problems.push_back(fmt::format("{}: card {}: {}", where, i, what));
        };
        if (!entry.is_object()) {
            problem("must be a JSON object");
            continue;
        }
        HouseAdCard card;
        const std::pair<const char*, std::string*> members[] = {
            {"id", &card.id},       {"kind", &card.kind}, {"emblem", &card.emblem},
            {"title", &card.title}, {"text", &card.text}, {"action", &card.action},
            {"link", &card.link},
        };
        for (const auto& [name, target] : members) {
            auto it = entry.find(name);
            if (it == entry.end() || !it->is_string() || it->get<std::string>().empty())
                problem(fmt::format("\"{}\" must be a non-empty text", name));
            else
                *target = it->get<std::string>();
        }
        // An entry with a missing or empty member skips these checks, so its id is not recorded
        // and cannot make a later card count as a repeat.
        if (result.problems.size() == before) {
            // The id is taken even when a check below refuses the card, so a second card with the
            // same id is still reported as repeated.
            if (!ids.insert(card.id).second)
                problem(fmt::format("the id \"{}\" is repeated", card.id));
            // The limit itself is allowed: a title of 40 characters passes and one of 41 does not.
            if (Characters(card.title) > kMaxTitle)
                problem(fmt::format("\"title\" is longer than {} characters", kMaxTitle));
            if (Characters(card.text) > kMaxText)
                problem(fmt::format("\"text\" is longer than {} characters", kMaxText));
            if (!OpenURL::IsWebAddress(card.link))
                problem(fmt::format("\"link\" is not an http or https address: \"{}\"", card.link));
        }
        if (result.problems.size() == before) result.cards.push_back(std::move(card));
    }
    return result;
}

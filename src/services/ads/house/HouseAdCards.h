#pragma once

#include <filesystem>
#include <string>
#include <vector>

// One of the game's own full-screen adverts: what it is about (kind), a large
// emblem character, a title, a short text, the label of its call to action and
// the web address a click opens.
struct HouseAdCard {
    std::string id;
    std::string kind;
    std::string emblem;
    std::string title;
    std::string text;
    std::string action;
    std::string link;
};

// The cards shipped in data/house_ads.json: {"cards": [ {...}, ... ]}, each with
// every member of HouseAdCard as a non-empty string, a unique id and a link that
// is an http or https address.
class HouseAdCards {
  public:
    static constexpr const char* kFile = "data/house_ads.json";
    static constexpr std::size_t kMaxTitle = 40;
    static constexpr std::size_t kMaxText = 160;

    struct LoadResult {
        std::vector<HouseAdCard> cards;
        std::vector<std::string> problems;  // one line each; empty when it loaded cleanly
        bool Ok() const { return problems.empty(); }
    };

    // Reads the cards of an assets folder. A card with a problem is left out and
    // named in the problems; a missing or unreadable file gives no cards.
    static LoadResult Load(const std::filesystem::path& assetsDir);
    static LoadResult Parse(const std::string& json, const std::string& where);
};

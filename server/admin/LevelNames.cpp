/*
 * Finds the level table and reads the set of level names out of it. The two steps are separate: a
 * caller may take the path from DefaultPath or supply its own, and Load treats both alike.
 */
#include "server/admin/LevelNames.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include <nlohmann/json.hpp>

#ifndef CRYPTSUM_SERVER_SOURCE_LEVELS
#define CRYPTSUM_SERVER_SOURCE_LEVELS "assets/data/levels.json"
#endif

namespace Korvane::Cryptsum::Server {

std::string LevelNames::DefaultPath() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec && !self.empty()) {
        // A program at /usr/bin/x looks for /usr/share/cryptsum/data/levels.json; the path follows
        // the executable, not the working directory.
        const std::filesystem::path installed =
            (self.parent_path() / "../share/cryptsum/data/levels.json").lexically_normal();
        if (std::filesystem::is_regular_file(installed, ec)) return installed.string();
    }
    return CRYPTSUM_SERVER_SOURCE_LEVELS;
}

std::optional<std::set<std::string>> LevelNames::Load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the level names from " + path + " (set --levels to the game's " +
                "data/levels.json)";
        return std::nullopt;
    }
    // With exceptions turned off, malformed JSON yields a discarded value that is no object, so it
    // ends in the same error as a table without names.
    nlohmann::json table = nlohmann::json::parse(in, nullptr, false);
    std::set<std::string> names;
    if (table.is_object() && table.contains("Levels") && table["Levels"].is_array()) {
        for (const nlohmann::json& level : table["Levels"]) {
            if (level.is_object() && level.contains("Name") && level["Name"].is_string())
                names.insert(level["Name"].get<std::string>());
        }
    }
    if (names.empty()) {
        error = path + " holds no level names (expected {\"Levels\": [{\"Name\": ...}]})";
        return std::nullopt;
    }
    return names;
}

}  // namespace Korvane::Cryptsum::Server

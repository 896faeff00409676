/*
 * Keeps credentials in a map and mirrors it to a JSON file. The constructor loads the map once;
 * Get reads only memory, while Set, Erase and EraseAll change the map and then write all of it
 * through Save. A failed write is logged, not reported to the caller, and the map keeps the
 * change.
 */
#include "platform/desktop/FileCredentialStore.h"

#include <sys/stat.h>

#include <spdlog/spdlog.h>
#include <nlohmann/json.hpp>

#include "platform/desktop/PrivateFile.h"

namespace platform::desktop {

FileCredentialStore::FileCredentialStore(std::filesystem::path file) : file_(std::move(file)) {
    Load();
}

void FileCredentialStore::Load() {
    std::string error;
    std::optional<std::string> text = PrivateFile::Read(file_, &error);
    if (!text) {
        if (!error.empty()) spdlog::error("cannot read credential file: {}", error);
        return;
    }
    nlohmann::json doc = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
    // With exceptions off, malformed text parses to a discarded value, which is not an object, so
    // it takes the same path as a valid array or number.
    if (!doc.is_object()) {
        std::string moveError;
        if (auto moved = PrivateFile::MoveAside(file_, &moveError)) {
            spdlog::warn("credential file {} is not a JSON object; moved it aside to {}",
                         file_.string(), moved->string());
        } else {
            spdlog::error(
                "credential file {} is not a JSON object and could not be moved aside: {}",
                file_.string(), moveError);
        }
        return;
    }
    for (const auto& [key, value] : doc.items()) {
        // Entries that are not strings are skipped, so the next Save drops them from the file.
        if (value.is_string()) values_[key] = value.get<std::string>();
    }
    // A file that others can read is no longer private: take the access back.
    struct stat st {};
    // Any group or other bit counts: mode 0644 leaves 0044 under the mask, while 0600 leaves 0.
    if (::stat(file_.c_str(), &st) == 0 && (st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        spdlog::warn("credential file {} was readable by other users; restricting it to 0600",
                     file_.string());
        ::chmod(file_.c_str(), S_IRUSR | S_IWUSR);
    }
}

void FileCredentialStore::Save() {
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [key, value] : values_) doc[key] = value;
    std::string error;
    if (!PrivateFile::WriteAtomically(file_, doc.dump(2) + "\n", &error)) {
        spdlog::error("cannot save credentials: {}", error);
    }
}

std::optional<std::string> FileCredentialStore::Get(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void FileCredentialStore::Set(const std::string& key, const std::string& value) {
    values_[key] = value;
    Save();
}

void FileCredentialStore::Erase(const std::string& key) {
    // Erasing an unknown key changes nothing, so the file is not rewritten.
    if (values_.erase(key) != 0) Save();
}

void FileCredentialStore::EraseAll() {
    values_.clear();
    Save();
}

}  // namespace platform::desktop

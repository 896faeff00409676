/*
 * Merges the settings from three layers: member defaults, then the JSON file, then environment
 * variables. The Read helpers touch their target only when the key exists with a usable type, and
 * the Env helpers only when the variable is set, so a value that is absent or rejected leaves the
 * earlier layer's value standing. Rejected values are logged with their source. Saving writes the
 * merged values back through PrivateFile.
 */
#include "platform/desktop/Settings.h"

#include <charconv>
#include <cstdlib>

#include <spdlog/spdlog.h>
#include <nlohmann/json.hpp>

#include "platform/desktop/PrivateFile.h"

namespace platform::desktop {

namespace {

const char* Env(const char* name) {
    const char* v = std::getenv(name);
    return v;
}

// A missing key and a wrong type both leave `target` as it was; only the wrong type is logged.
void ReadString(const nlohmann::json& doc, const char* key, std::string& target,
                const std::filesystem::path& file) {
    auto it = doc.find(key);
    if (it == doc.end()) return;
    if (it->is_string()) {
        target = it->get<std::string>();
    } else {
        spdlog::error("settings file {}: \"{}\" must be a string; ignoring it", file.string(), key);
    }
}

void ReadInt(const nlohmann::json& doc, const char* key, int& target,
             const std::filesystem::path& file) {
    auto it = doc.find(key);
    if (it == doc.end()) return;
    // The JSON type decides, not the value: 30 is accepted, while 30.0 is a floating-point number
    // and is refused.
    if (it->is_number_integer()) {
        target = it->get<int>();
    } else {
        spdlog::error("settings file {}: \"{}\" must be a whole number of seconds; ignoring it",
                      file.string(), key);
    }
}

void ReadBool(const nlohmann::json& doc, const char* key, bool& target,
              const std::filesystem::path& file) {
    auto it = doc.find(key);
    if (it == doc.end()) return;
    if (it->is_boolean()) {
        target = it->get<bool>();
    } else {
        spdlog::error("settings file {}: \"{}\" must be true or false; ignoring it", file.string(),
                      key);
    }
}

// Lower bound included, upper bound excluded: 0.1 passes, 0.05 and 1e7 do not. NaN fails both
// comparisons, so it is refused too.
bool UsablePollSeconds(double seconds) {
    return seconds >= Settings::kMinPushPollSeconds && seconds < 1e7;
}

void ReadPollSeconds(const nlohmann::json& doc, double& target, const std::filesystem::path& file) {
    auto it = doc.find("pushPollSeconds");
    if (it == doc.end()) return;
    // Whole and fractional JSON numbers both count here, so 5 and 2.5 are accepted.
    if (it->is_number() && UsablePollSeconds(it->get<double>())) {
        target = it->get<double>();
    } else {
        spdlog::error(
            "settings file {}: \"pushPollSeconds\" must be a number of seconds of at "
            "least {}; ignoring it",
            file.string(), Settings::kMinPushPollSeconds);
    }
}

// "on"/"off", "true"/"false", "yes"/"no" or "1"/"0"; anything else is reported.
void EnvSwitch(const char* name, bool& target) {
    const char* v = Env(name);
    // Unlike EnvString, an empty variable counts as unset here, since it names neither state.
    if (!v || !*v) return;
    const std::string_view text(v);
    if (text == "on" || text == "true" || text == "yes" || text == "1") {
        target = true;
    } else if (text == "off" || text == "false" || text == "no" || text == "0") {
        target = false;
    } else {
        spdlog::error("{}=\"{}\" is neither on nor off; ignoring it", name, text);
    }
}

// Only an unset variable keeps the old value; an empty one replaces it with an empty string.
void EnvString(const char* name, std::string& target) {
    if (const char* v = Env(name)) target = v;
}

}  // namespace

std::filesystem::path Settings::ResolveFile(const std::string& overridePath,
                                            const DataFolder& folder) {
    if (!overridePath.empty()) return overridePath;
    // An empty CRYPTSUM_SETTINGS falls through to the data folder, because an empty path names no
    // file.
    if (const char* v = Env("CRYPTSUM_SETTINGS"); v && *v) return v;
    return folder.File(kFileName);
}

Settings Settings::Load(const std::filesystem::path& file) {
    Settings s;
    std::string error;
    if (std::optional<std::string> text = PrivateFile::Read(file, &error)) {
        // With exceptions off, malformed text gives a discarded value. That is not an object, so
        // it takes the same error branch as valid JSON of another kind, such as an array.
        nlohmann::json doc = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
        if (doc.is_object()) {
            ReadString(doc, "baseAPIURL", s.baseAPIURL, file);
            ReadString(doc, "AppUsername", s.AppUsername, file);
            ReadString(doc, "AppPassword", s.AppPassword, file);
            ReadInt(doc, "requestTimeout", s.requestTimeout, file);
            ReadString(doc, "webHost", s.webHost, file);
            ReadString(doc, "assets", s.assets, file);
            ReadString(doc, "appKey", s.appKey, file);
            ReadString(doc, "adUnitId", s.adUnitId, file);
            ReadBool(doc, "adverts", s.adverts, file);
            ReadPollSeconds(doc, s.pushPollSeconds, file);
            if (auto it = doc.find("shareMessage"); it != doc.end()) {
                // ReadString fills a plain string and cannot show whether it did so. The type is
                // therefore checked again: "" in the file sets an empty message, while a number
                // leaves the optional unset.
                std::string message;
                ReadString(doc, "shareMessage", message, file);  // reports a wrong type
                if (it->is_string()) s.shareMessage = message;
            }
        } else {
            spdlog::error("settings file {} is not a valid JSON object; using the defaults",
                          file.string());
        }
    } else if (!error.empty()) {
        spdlog::error("cannot read the settings file: {}; using the defaults", error);
    }

    // An environment variable that is set, even to "", wins over the file:
    // CRYPTSUM_SERVER_URL= asks for the embedded server.
    EnvString("CRYPTSUM_SERVER_URL", s.baseAPIURL);
    EnvString("CRYPTSUM_APP_USERNAME", s.AppUsername);
    EnvString("CRYPTSUM_APP_PASSWORD", s.AppPassword);
    EnvString("CRYPTSUM_WEB_HOST", s.webHost);
    EnvString("CRYPTSUM_ASSETS", s.assets);
    EnvString("CRYPTSUM_AD_APP_KEY", s.appKey);
    EnvString("CRYPTSUM_AD_UNIT_ID", s.adUnitId);
    EnvSwitch("CRYPTSUM_ADVERTS", s.adverts);
    if (const char* v = Env("CRYPTSUM_SHARE_MESSAGE")) s.shareMessage = v;
    if (const char* v = Env("CRYPTSUM_REQUEST_TIMEOUT"); v && *v) {
        std::string_view text(v);
        int seconds = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
        // The whole text must be consumed: "30" gives 30 and "-5" gives -5, but "30s" stops at the
        // s and is refused. A number too large for int sets `ec` and is refused as well.
        if (ec == std::errc() && end == text.data() + text.size()) {
            s.requestTimeout = seconds;
        } else {
            spdlog::error(
                "CRYPTSUM_REQUEST_TIMEOUT=\"{}\" is not a whole number of seconds; "
                "ignoring it",
                text);
        }
    }
    if (const char* v = Env("CRYPTSUM_PUSH_POLL_SECONDS"); v && *v) {
        char* end = nullptr;
        const double seconds = std::strtod(v, &end);
        // strtod stops at the first character it cannot use, so "5s" and "abc" both leave `end`
        // short of the terminator. It does parse "inf" and "nan", which the range check then turns
        // away.
        if (end && *end == '\0' && UsablePollSeconds(seconds)) {
            s.pushPollSeconds = seconds;
        } else {
            spdlog::error(
                "CRYPTSUM_PUSH_POLL_SECONDS=\"{}\" is not a number of seconds of at "
                "least {}; ignoring it",
                v, kMinPushPollSeconds);
        }
    }
    return s;
}

// Writes the members as they stand, so values that Load took from the environment go into the file
// too. The ordered JSON type keeps the keys in the order listed here.
bool Settings::Save(const std::filesystem::path& file, std::string* error) const {
    nlohmann::ordered_json doc = {
        {"baseAPIURL", baseAPIURL},   {"AppUsername", AppUsername},
        {"AppPassword", AppPassword}, {"requestTimeout", requestTimeout},
        {"webHost", webHost},         {"assets", assets},
        {"appKey", appKey},           {"adUnitId", adUnitId},
        {"adverts", adverts},         {"pushPollSeconds", pushPollSeconds},
    };
    // Left out when unset, so that the next Load finds it unset again rather than empty.
    if (shareMessage) doc["shareMessage"] = *shareMessage;
    return PrivateFile::WriteAtomically(file, doc.dump(2) + "\n", error);
}

}  // namespace platform::desktop

#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/desktop/DataFolder.h"

namespace platform::desktop {

// The program's settings: where the game server is, the API account, request
// time-outs, the events page host, the assets folder and the advert keys. They
// come from a JSON settings file (normally "settings.json" in the data folder),
// and each environment variable named below overrides its file entry. The
// file's keys are the member names. The account password is never logged.
class Settings {
  public:
    static constexpr const char* kFileName = "settings.json";
    static constexpr int kDefaultRequestTimeout = 30;

    // "baseAPIURL" / CRYPTSUM_SERVER_URL: the game server's API address; empty
    // means the program starts its embedded server.
    std::string baseAPIURL;
    // "AppUsername" / CRYPTSUM_APP_USERNAME and "AppPassword" /
    // CRYPTSUM_APP_PASSWORD: the application's account on the server.
    std::string AppUsername;
    std::string AppPassword;
    // "requestTimeout" / CRYPTSUM_REQUEST_TIMEOUT: seconds; 0 or less means none.
    int requestTimeout = kDefaultRequestTimeout;
    // "webHost" / CRYPTSUM_WEB_HOST: the host of the events web page.
    std::string webHost;
    // "assets" / CRYPTSUM_ASSETS: the assets folder; empty means the build's.
    std::string assets;
    // "appKey" / CRYPTSUM_AD_APP_KEY and "adUnitId" / CRYPTSUM_AD_UNIT_ID.
    std::string appKey;
    std::string adUnitId;
    // "adverts" / CRYPTSUM_ADVERTS (on/off, true/false, 1/0): whether an advert
    // shows after a lost battle; off never starts the advertising provider.
    bool adverts = true;
    // "pushPollSeconds" / CRYPTSUM_PUSH_POLL_SECONDS: seconds between two fetches
    // of push messages; a value under kMinPushPollSeconds is reported and ignored.
    static constexpr double kDefaultPushPollSeconds = 60.0;
    static constexpr double kMinPushPollSeconds = 0.1;
    double pushPollSeconds = kDefaultPushPollSeconds;
    // "shareMessage" / CRYPTSUM_SHARE_MESSAGE: the invitation the share button
    // hands out; unset keeps the game's own, empty asks for the fallback text.
    std::optional<std::string> shareMessage;

    // The settings file to use: `overridePath` (a --settings option), else
    // CRYPTSUM_SETTINGS, else settings.json in the data folder.
    static std::filesystem::path ResolveFile(const std::string& overridePath,
                                             const DataFolder& folder);

    // Defaults, then the file, then the environment. A missing file is not an
    // error. A file that cannot be read or is not a JSON object is reported in
    // the log with its path and ignored as a whole; an entry of the wrong type
    // is reported and ignored alone.
    static Settings Load(const std::filesystem::path& file);

    // Writes these settings as the file's JSON object, atomically and with mode
    // 0600 (the file may hold the account password). False with `error` set on
    // failure.
    bool Save(const std::filesystem::path& file, std::string* error) const;
};

}  // namespace platform::desktop

/*
 * Checks how settings are loaded, saved and located. Load starts from defaults, lays the JSON file
 * over them and then the environment over both; the tests give each source its own value to see
 * which one won. An entry that cannot be used leaves the value of the weaker source in place. The
 * fixture supplies a temporary path and clears the variables, and tests put further EnvGuards on
 * top for as long as they need them. Save is checked by loading back what it wrote.
 */
#include "platform/desktop/Settings.h"

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "support/LogCapture.h"

namespace platform::desktop {
namespace {

using engine::testing::LogCapture;

// Every variable the settings read, cleared for the test unless it sets one.
class DesktopSettingsTest : public ::testing::Test {
  protected:
    TempDir dir;
    // Built from dir, so it must be declared after it: members are initialised in the order of
    // declaration.
    std::filesystem::path file = dir / Settings::kFileName;
    // A test's own guard on the same variable finds it unset and returns it to unset; this outer
    // guard then restores the value from before the test.
    EnvGuard url{"CRYPTSUM_SERVER_URL", std::nullopt};
    EnvGuard user{"CRYPTSUM_APP_USERNAME", std::nullopt};
    EnvGuard password{"CRYPTSUM_APP_PASSWORD", std::nullopt};
    EnvGuard timeout{"CRYPTSUM_REQUEST_TIMEOUT", std::nullopt};
    EnvGuard host{"CRYPTSUM_WEB_HOST", std::nullopt};
    EnvGuard assets{"CRYPTSUM_ASSETS", std::nullopt};
    EnvGuard adKey{"CRYPTSUM_AD_APP_KEY", std::nullopt};
    EnvGuard adUnit{"CRYPTSUM_AD_UNIT_ID", std::nullopt};
    EnvGuard settingsFile{"CRYPTSUM_SETTINGS", std::nullopt};
    EnvGuard shareMessage{"CRYPTSUM_SHARE_MESSAGE", std::nullopt};
    EnvGuard adverts{"CRYPTSUM_ADVERTS", std::nullopt};
    EnvGuard pushPoll{"CRYPTSUM_PUSH_POLL_SECONDS", std::nullopt};

    // The values differ from those the environment supplies in the override test, so each
    // comparison there shows which source was used. The advert switch, the poll interval and the
    // share message keep their defaults.
    static Settings FullSettings() {
        Settings s;
        s.baseAPIURL = "http://file.example/api?x=1";
        s.AppUsername = "file-user";
        s.AppPassword = "file-password-value";
        s.requestTimeout = 12;
        s.webHost = "https://file.example";
        s.assets = "/file/assets";
        s.appKey = "filekey01";
        s.adUnitId = "file-unit";
        return s;
    }
};

TEST_F(DesktopSettingsTest, DefaultsWithoutFile) {
    LogCapture log;
    Settings s = Settings::Load(file);
    EXPECT_EQ(s.baseAPIURL, "");
    EXPECT_EQ(s.requestTimeout, Settings::kDefaultRequestTimeout);
    // Having no file is a normal start, so nothing is logged.
    EXPECT_TRUE(log.Lines().empty()) << log.Text();
}

TEST_F(DesktopSettingsTest, SavedFileIsPrivateAndEnvironmentOverridesIt) {
    // One capture spans the whole test, so the password check at the end covers the save and each
    // of the loads.
    LogCapture log;
    std::string error;
    ASSERT_TRUE(FullSettings().Save(file, &error)) << error;
    // The file holds a password, so only the owner may read or write it.
    EXPECT_EQ(Mode(file), 0600u);

    Settings fromFile = Settings::Load(file);
    EXPECT_EQ(fromFile.baseAPIURL, "http://file.example/api?x=1");
    EXPECT_EQ(fromFile.AppUsername, "file-user");
    EXPECT_EQ(fromFile.AppPassword, "file-password-value");
    EXPECT_EQ(fromFile.requestTimeout, 12);
    EXPECT_EQ(fromFile.webHost, "https://file.example");
    EXPECT_EQ(fromFile.assets, "/file/assets");
    EXPECT_EQ(fromFile.appKey, "filekey01");
    EXPECT_EQ(fromFile.adUnitId, "file-unit");

    {
        EnvGuard e1("CRYPTSUM_SERVER_URL", "");  // set but empty: the embedded server
        EnvGuard e2("CRYPTSUM_APP_USERNAME", "env-user");
        EnvGuard e3("CRYPTSUM_APP_PASSWORD", "env-password-value");
        // Zero is a proper value here: it must replace the file's 12 and not be taken for a
        // missing setting.
        EnvGuard e4("CRYPTSUM_REQUEST_TIMEOUT", "0");
        EnvGuard e5("CRYPTSUM_WEB_HOST", "https://env.example");
        EnvGuard e6("CRYPTSUM_ASSETS", "/env/assets");
        EnvGuard e7("CRYPTSUM_AD_APP_KEY", "envkey001");
        EnvGuard e8("CRYPTSUM_AD_UNIT_ID", "env-unit");
        Settings s = Settings::Load(file);
        EXPECT_EQ(s.baseAPIURL, "");
        EXPECT_EQ(s.AppUsername, "env-user");
        EXPECT_EQ(s.AppPassword, "env-password-value");
        EXPECT_EQ(s.requestTimeout, 0);
        EXPECT_EQ(s.webHost, "https://env.example");
        EXPECT_EQ(s.assets, "/env/assets");
        EXPECT_EQ(s.appKey, "envkey001");
        EXPECT_EQ(s.adUnitId, "env-unit");
    }
    {
        // The guards of the block above have ended, so only this variable is set. "5s" is rejected
        // whole and not read as 5, which leaves the file's 12.
        EnvGuard bad("CRYPTSUM_REQUEST_TIMEOUT", "5s");
        EXPECT_EQ(Settings::Load(file).requestTimeout, 12);
        EXPECT_EQ(log.Count("[error] CRYPTSUM_REQUEST_TIMEOUT"), 1u) << log.Text();
    }
    // This text is the common ending of file-password-value and env-password-value, so one search
    // covers both.
    EXPECT_EQ(log.Count("password-value"), 0u) << log.Text();
}

TEST_F(DesktopSettingsTest, MalformedFileIsReportedAndDefaultsUsed) {
    // Cut off after a complete first entry. That entry is not used either, as the empty baseAPIURL
    // below shows.
    WriteFile(file, "{\"baseAPIURL\": \"http://x\", ");
    EnvGuard e("CRYPTSUM_APP_USERNAME", "env-user");
    LogCapture log;
    Settings s = Settings::Load(file);
    EXPECT_EQ(s.baseAPIURL, "");
    EXPECT_EQ(s.AppUsername, "env-user");  // the environment still applies
    ASSERT_EQ(log.Count("[error]"), 1u) << log.Text();
    // The report has to name the file, so that the user can find it.
    EXPECT_EQ(log.Count(file.string()), 1u) << log.Text();
}

TEST_F(DesktopSettingsTest, EntryOfWrongTypeIsIgnoredAlone) {
    // One good entry between defaults and two of the wrong type. The good one is kept, and each
    // bad one falls back to its own default and is reported under its quoted name.
    WriteFile(file, R"({"webHost": "https://h", "requestTimeout": "ten", "AppPassword": 5})");
    LogCapture log;
    Settings s = Settings::Load(file);
    EXPECT_EQ(s.webHost, "https://h");
    EXPECT_EQ(s.requestTimeout, Settings::kDefaultRequestTimeout);
    EXPECT_EQ(s.AppPassword, "");
    EXPECT_EQ(log.Count("\"requestTimeout\""), 1u) << log.Text();
    EXPECT_EQ(log.Count("\"AppPassword\""), 1u) << log.Text();
}

// Adverts are on unless the file or the environment switches them off; a value
// that is not a switch is reported and leaves the file's (or the default) choice.
TEST_F(DesktopSettingsTest, AdvertsSwitch) {
    struct Case {
        // The JSON text to put in the file, not a path.
        const char* file;
        std::optional<std::string> env;
        bool expected;
        bool reported;
    };
    // The file needs a JSON boolean: the text "off" is reported and adverts stay on. The
    // environment also takes words and digits, as "on" and "0" show. In the last case "maybe" is
    // no switch, so the file's false stands and not the default true.
    const Case cases[] = {
        {R"({})", std::nullopt, true, false},
        {R"({"adverts": false})", std::nullopt, false, false},
        {R"({"adverts": "off"})", std::nullopt, true, true},
        {R"({"adverts": false})", "on", true, false},
        {R"({})", "0", false, false},
        {R"({"adverts": false})", "maybe", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.env.value_or("(unset)"));
        WriteFile(file, c.file);
        // Lies over the fixture's guard for the same variable; nullopt keeps it unset for this
        // case.
        EnvGuard env{"CRYPTSUM_ADVERTS", c.env};
        // A new capture for each case keeps the error count from adding up over the loop.
        LogCapture log;
        EXPECT_EQ(Settings::Load(file).adverts, c.expected);
        EXPECT_EQ(log.Count("[error]"), c.reported ? 1u : 0u) << log.Text();
    }
    // The default is on, so only a saved false can show that Save writes this entry.
    Settings off;
    off.adverts = false;
    std::string error;
    ASSERT_TRUE(off.Save(file, &error)) << error;
    EXPECT_FALSE(Settings::Load(file).adverts);
}

// The push poll interval: the file's number, the environment over it, and a
// value too small or not a number reported and left for the default; saving
// keeps it.
TEST_F(DesktopSettingsTest, PushPollSeconds) {
    struct Case {
        const char* file;
        std::optional<std::string> env;
        double expected;
        bool reported;
    };
    // In the file, 0 is too small and "5" is text, so both give the default. In the environment
    // 0.5 is accepted, while "soon" falls back to the file's 5 and not to the default.
    const Case cases[] = {
        {R"({})", std::nullopt, Settings::kDefaultPushPollSeconds, false},
        {R"({"pushPollSeconds": 5})", std::nullopt, 5.0, false},
        {R"({"pushPollSeconds": 0})", std::nullopt, Settings::kDefaultPushPollSeconds, true},
        {R"({"pushPollSeconds": "5"})", std::nullopt, Settings::kDefaultPushPollSeconds, true},
        {R"({"pushPollSeconds": 5})", "0.5", 0.5, false},
        {R"({"pushPollSeconds": 5})", "soon", 5.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.env.value_or("(unset)"));
        WriteFile(file, c.file);
        EnvGuard env{"CRYPTSUM_PUSH_POLL_SECONDS", c.env};
        LogCapture log;
        EXPECT_DOUBLE_EQ(Settings::Load(file).pushPollSeconds, c.expected);
        EXPECT_EQ(log.Count("[error]"), c.reported ? 1u : 0u) << log.Text();
    }
    Settings saved;
    // A fraction shows that the interval is not rounded to a whole number on its way through the
    // file.
    saved.pushPollSeconds = 7.5;
    std::string error;
    ASSERT_TRUE(saved.Save(file, &error)) << error;
    EXPECT_DOUBLE_EQ(Settings::Load(file).pushPollSeconds, 7.5);
}

// The invitation is only set when given: unset keeps the game's own, an empty
// text (asking for the fallback) is kept as given, and the environment wins.
TEST_F(DesktopSettingsTest, ShareMessageIsSetOnlyWhenGiven) {
    struct Case {
        const char* file;
        std::optional<std::string> env;
        // nullopt means that nothing was given, and an empty string is a given value; comparing
        // optionals keeps the two apart.
        std::optional<std::string> expected;
    };
    // The number 5 is of the wrong type and counts as not given. In the last case the variable is
    // set but empty, and still replaces "Join me".
    const Case cases[] = {
        {R"({})", std::nullopt, std::nullopt},
        {R"({"shareMessage": ""})", std::nullopt, ""},
        {R"({"shareMessage": "Join me"})", std::nullopt, "Join me"},
        {R"({"shareMessage": 5})", std::nullopt, std::nullopt},
        {R"({"shareMessage": "Join me"})", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        WriteFile(file, c.file);
        EnvGuard env{"CRYPTSUM_SHARE_MESSAGE", c.env};
        EXPECT_EQ(Settings::Load(file).shareMessage, c.expected);
    }
    Settings saved;
    // Save must write the empty text as an entry; if it left it out, loading would give nullopt.
    saved.shareMessage = "";
    std::string error;
    ASSERT_TRUE(saved.Save(file, &error)) << error;
    EXPECT_EQ(Settings::Load(file).shareMessage, std::optional<std::string>(""));
}

// Goes from the weakest source to the strongest: the data folder, then the variable, then the
// given path. The weaker ones stay available at each step, so the result shows precedence and not
// just a lack of choice.
TEST_F(DesktopSettingsTest, SettingsFileLocationOrder) {
    DataFolder folder = DataFolder::Open(dir.Path().string());
    EXPECT_EQ(Settings::ResolveFile("", folder), dir / "settings.json");
    EnvGuard env("CRYPTSUM_SETTINGS", "/env/settings.json");
    EXPECT_EQ(Settings::ResolveFile("", folder), std::filesystem::path("/env/settings.json"));
    EXPECT_EQ(Settings::ResolveFile("/given.json", folder), std::filesystem::path("/given.json"));
}

}  // namespace
}  // namespace platform::desktop

/*
 * Checks how the data folder is chosen and how it is created. Resolve is run over a table and only
 * the resulting path is compared, while Open works on a real temporary folder and is checked on
 * disk. EnvGuard pins the variables involved, so the machine's own environment does not decide the
 * result.
 */
#include "platform/desktop/DataFolder.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

namespace platform::desktop {
namespace {

TEST(DesktopDataFolderTest, ResolvesInPriorityOrder) {
    struct Case {
        const char* name;
        std::string overridePath;
        // nullopt leaves the variable unset, which is not the same input as the empty string in
        // the last case.
        std::optional<std::string> dataDir, xdg;
        std::string expected;
    };
    const Case cases[] = {
        {"given path wins", "/given", "/env", "/xdg", "/given"},
        {"environment next", "", "/env", "/xdg", "/env"},
        {"XDG folder", "", std::nullopt, "/xdg", "/xdg/cryptsum"},
        {"relative XDG ignored", "", std::nullopt, "relative", "/home/p/.local/share/cryptsum"},
        {"home default", "", std::nullopt, std::nullopt, "/home/p/.local/share/cryptsum"},
        {"empty environment ignored", "", "", "", "/home/p/.local/share/cryptsum"},
    };
    EnvGuard home("HOME", "/home/p");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rebuilt on each pass, so no case inherits the variables of the one before.
        EnvGuard dataDir("CRYPTSUM_DATA_DIR", c.dataDir);
        EnvGuard xdg("XDG_DATA_HOME", c.xdg);
        EXPECT_EQ(DataFolder::Resolve(c.overridePath), std::filesystem::path(c.expected));
    }
}

TEST(DesktopDataFolderTest, CreatesMissingFolderOwnerOnly) {
    TempDir dir;
    // Unset because this variable would win over XDG_DATA_HOME.
    EnvGuard dataDir("CRYPTSUM_DATA_DIR", std::nullopt);
    // The share folder does not exist yet either, so Open has to create the parent as well.
    EnvGuard xdg("XDG_DATA_HOME", (dir / "share").string());
    DataFolder folder = DataFolder::Open();
    ASSERT_TRUE(folder.Ok()) << folder.Error();
    EXPECT_EQ(folder.Path(), dir / "share" / "cryptsum");
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path()));
    EXPECT_EQ(Mode(folder.Path()), 0700u);
    EXPECT_EQ(folder.File("prefs.sqlite3"), dir / "share" / "cryptsum" / "prefs.sqlite3");

    // A regular file stands where the folder should be, so Open must report failure through Ok().
    WriteFile(dir / "plain", "x");
    EXPECT_FALSE(DataFolder::Open((dir / "plain").string()).Ok());
}

}  // namespace
}  // namespace platform::desktop

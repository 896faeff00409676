/*
 * Checks that the logger installed by Setup writes timed lines to its file, drops debug lines and
 * keeps writing while a LogCapture is active and after it has gone.
 */
#include "platform/desktop/Logging.h"

#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

#include "TestSupport.h"
#include "support/LogCapture.h"

namespace platform::desktop {
namespace {

using engine::testing::LogCapture;

TEST(DesktopLoggingTest, WritesTimedLinesToTheFileAndCaptureSeesThem) {
    TempDir dir;
    // Setup changes the process-wide default logger, so the old one is kept and put back for the
    // tests that follow.
    auto previous = spdlog::default_logger();
    Logging::Setup(dir / Logging::kFileName);
    {
        LogCapture log;
        spdlog::info("changing scene to: {}", "RoomMenu");
        spdlog::debug("below the level");
        EXPECT_EQ(log.Lines(), std::vector<std::string>{"[info] changing scene to: RoomMenu"});
    }
    spdlog::warn("after the capture");
    // Lines may still be buffered, so flush before reading the file.
    spdlog::default_logger()->flush();
    spdlog::set_default_logger(previous);

    std::string text = ReadFile(dir / Logging::kFileName);
    EXPECT_NE(text.find("[info] changing scene to: RoomMenu"), std::string::npos) << text;
    EXPECT_NE(text.find("[warning] after the capture"), std::string::npos) << text;
    EXPECT_EQ(text.find("below the level"), std::string::npos);
    // Lines start with a date and time: "2026-12-23 01:55:01.123 [info] ...".
    EXPECT_EQ(text.substr(4, 1) + text.substr(10, 1) + text.substr(13, 1), "- :") << text;
}

}  // namespace
}  // namespace platform::desktop

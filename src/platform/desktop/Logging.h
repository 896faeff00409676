#pragma once

#include <filesystem>

#include <spdlog/common.h>

namespace platform::desktop {

// The program's log: spdlog's default logger, writing plain lines with time
// and level to stderr and to a rotating file (normally "cryptsum.log" in the
// data folder, 1 MiB, three old files kept). Nothing secret is ever passed to
// it; callers mask passwords and passcodes before logging.
class Logging {
  public:
    static constexpr const char* kFileName = "cryptsum.log";
    static constexpr size_t kMaxFileSize = 1024 * 1024;
    static constexpr size_t kMaxFiles = 3;

    // Replaces the default logger. With an empty `logFile`, or when the file
    // cannot be opened (an error line says so), only stderr is written.
    static void Setup(const std::filesystem::path& logFile,
                      spdlog::level::level_enum level = spdlog::level::info);
};

}  // namespace platform::desktop

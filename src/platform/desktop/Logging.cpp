/*
 * Builds one logger from a stderr sink plus, when a path is given and can be opened, a rotating
 * file sink, and installs it as spdlog's default.
 */
#include "platform/desktop/Logging.h"

#include <memory>
#include <string>
#include <vector>

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

namespace platform::desktop {

void Logging::Setup(const std::filesystem::path& logFile, spdlog::level::level_enum level) {
    std::vector<spdlog::sink_ptr> sinks;
    sinks.push_back(std::make_shared<spdlog::sinks::stderr_sink_mt>());
    std::string fileError;
    if (!logFile.empty()) {
        try {
            sinks.push_back(std::make_shared<spdlog::sinks::rotating_file_sink_mt>(
                logFile.string(), kMaxFileSize, kMaxFiles));
        } catch (const spdlog::spdlog_ex& e) {
            // Held until the new logger is installed below, so that the report goes out through
            // it.
            fileError = e.what();
        }
    }
    auto logger = std::make_shared<spdlog::logger>("cryptsum", sinks.begin(), sinks.end());
    logger->set_pattern("%Y-%m-%d %H:%M:%S.%e [%l] %v");
    logger->set_level(level);
    // Warnings and errors are flushed at once; lower levels may wait in the file's buffer.
    logger->flush_on(spdlog::level::warn);
    spdlog::set_default_logger(logger);
    if (!fileError.empty()) {
        spdlog::error("cannot open the log file {}: {}; logging to stderr only", logFile.string(),
                      fileError);
    }
}

}  // namespace platform::desktop

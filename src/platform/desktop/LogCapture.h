#pragma once

#include <memory>
#include <string>
#include <vector>

#include <spdlog/logger.h>

namespace platform::desktop {

// Test helper: while it lives, every line sent to the default logger is also
// kept in memory, as "[level] message" (for example "[warning] cannot ...").
// It attaches to the default logger of the moment it is created and detaches
// from that same logger when destroyed.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> Lines() const;
    // The number of captured lines containing `text`.
    size_t Count(const std::string& text) const;
    // Everything captured so far, one line each, for failure messages.
    std::string Text() const;

  private:
    class Sink;
    std::shared_ptr<spdlog::logger> logger_;
    std::shared_ptr<Sink> sink_;
};

}  // namespace platform::desktop

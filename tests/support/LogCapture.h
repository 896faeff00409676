#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <spdlog/logger.h>

namespace engine::testing {

// While it lives, every line sent to spdlog's default logger is also kept in
// memory, formatted with an spdlog pattern ("[%l] %v" unless told: "[level]
// message", for example "[warning] cannot ..."), so that a test can check what
// was logged; the logger's own sinks keep working. It attaches to the default
// logger of the moment it is made and detaches from that same logger when
// destroyed.
class LogCapture {
  public:
    explicit LogCapture(const std::string& pattern = "[%l] %v");
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> Lines() const;
    // The number of captured lines containing `text`.
    std::size_t Count(const std::string& text) const;
    // True when a captured line contains `text`.
    bool Contains(const std::string& text) const { return Count(text) > 0; }
    // Everything captured so far, one line each, for failure messages.
    std::string Text() const;

  private:
    class Sink;
    std::shared_ptr<spdlog::logger> logger_;
    std::shared_ptr<Sink> sink_;
};

}  // namespace engine::testing

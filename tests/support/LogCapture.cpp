/*
 * Captures log lines through an extra sink on spdlog's default logger. Each message is formatted
 * and stored under the sink's mutex, and the queries work on a copy of the stored lines.
 */
#include "support/LogCapture.h"

#include <algorithm>
#include <mutex>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

namespace engine::testing {

class LogCapture::Sink final : public spdlog::sinks::base_sink<std::mutex> {
  public:
    std::vector<std::string> Lines() {
        // The base class holds this same mutex while it calls sink_it_, so a copy never sees a
        // half-added line.
        std::lock_guard lock(mutex_);
        return lines_;
    }

  protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        spdlog::memory_buf_t line;
        formatter_->format(msg, line);
        std::string text(line.data(), line.size());
        if (text.ends_with('\n')) text.pop_back();  // the end of line the pattern adds
        lines_.push_back(std::move(text));
    }
    void flush_() override {}

  private:
    std::vector<std::string> lines_;
};

LogCapture::LogCapture(const std::string& pattern)
    : logger_(spdlog::default_logger()), sink_(std::make_shared<Sink>()) {
    // The sink accepts every level, but the logger's own level still filters first.
    sink_->set_level(spdlog::level::trace);
    sink_->set_pattern(pattern);
    logger_->sinks().push_back(sink_);
}

LogCapture::~LogCapture() {
    // Erases by pointer, so other sinks stay attached in their order.
    auto& sinks = logger_->sinks();
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
}

std::vector<std::string> LogCapture::Lines() const {
    return sink_->Lines();
}

// Counts lines, not occurrences: a line holding the text twice adds one, and an empty text matches
// every line.
std::size_t LogCapture::Count(const std::string& text) const {
    auto lines = Lines();
    return static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(),
                      [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

std::string LogCapture::Text() const {
    std::string all;
    for (const auto& line : Lines()) all += line + "\n";
    return all;
}

}  // namespace engine::testing

/*
 * Adds an in-memory sink to the default logger and searches or joins the lines it gathers. Log
 * calls push lines into the sink; Lines, Count and Text work on a copy of them.
 */
#include "platform/desktop/LogCapture.h"

#include <algorithm>
#include <mutex>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

namespace platform::desktop {

class LogCapture::Sink final : public spdlog::sinks::base_sink<std::mutex> {
  public:
    std::vector<std::string> Lines() {
        // base_sink holds this same mutex around sink_it_, so the copy cannot meet a line being
        // added.
        std::lock_guard lock(mutex_);
        return lines_;
    }

  protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        auto level = spdlog::level::to_string_view(msg.level);
        lines_.push_back("[" + std::string(level.data(), level.size()) + "] " +
                         std::string(msg.payload.data(), msg.payload.size()));
    }
    void flush_() override {}

  private:
    std::vector<std::string> lines_;
};

LogCapture::LogCapture() : logger_(spdlog::default_logger()), sink_(std::make_shared<Sink>()) {
    // The sink accepts every level, but the logger's own level still filters first.
    sink_->set_level(spdlog::level::trace);
    logger_->sinks().push_back(sink_);
}

LogCapture::~LogCapture() {
    auto& sinks = logger_->sinks();
    // Removes only this capture's sink, so other sinks, even another capture's, stay attached.
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
}

std::vector<std::string> LogCapture::Lines() const {
    return sink_->Lines();
}

size_t LogCapture::Count(const std::string& text) const {
    auto lines = Lines();
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.find(text) != std::string::npos;
    }));
}

std::string LogCapture::Text() const {
    std::string all;
    for (const auto& line : Lines()) all += line + "\n";
    return all;
}

}  // namespace platform::desktop

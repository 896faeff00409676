#include "support/LogCapture.h"

#include <algorithm>

namespace engine::testing {

LogCapture::LogCapture() : sink_(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(1024)) {
    sink_->set_pattern("%l %v");
    spdlog::default_logger()->sinks().push_back(sink_);
}

LogCapture::~LogCapture() {
    auto& sinks = spdlog::default_logger()->sinks();
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
}

std::vector<std::string> LogCapture::lines() const {
    return sink_->last_formatted();
}

bool LogCapture::Contains(const std::string& text) const {
    for (const auto& line : lines())
        if (line.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace engine::testing

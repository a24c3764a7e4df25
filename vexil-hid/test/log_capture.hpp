// A logger under the transport's target for one test, keeping the latest
// lines as "<level> <message>".
#pragma once

#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <string>
#include <vector>

#include "vexil/hid.hpp"

namespace vexil {

class LogCapture {
public:
    // The ring keeps the latest 64 lines and drops older ones. The level is set explicitly because
    // a new spdlog logger starts at info and would discard trace and debug lines.
    explicit LogCapture(spdlog::level::level_enum level = spdlog::level::trace)
        : sink_(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(64)) {
        sink_->set_pattern("%l %v");
        auto logger = std::make_shared<spdlog::logger>(std::string(TRANSPORT_LOG_TARGET), sink_);
        logger->set_level(level);
        spdlog::register_logger(logger);
    }
    // Frees the name for the next capture. Registering a name twice throws, so two captures must
    // not exist at once.
    ~LogCapture() { spdlog::drop(std::string(TRANSPORT_LOG_TARGET)); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const {
        auto lines = sink_->last_formatted();
        // Formatted lines end in the platform's line ending.
        for (auto& line : lines) {
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        }
        return lines;
    }

private:
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink_;
};

}  // namespace vexil

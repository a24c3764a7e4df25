// Logging set-up: a filter of target=level directives over spdlog.
//
// Filter syntax (comma-separated, white space around items ignored):
//   target=level   the level for target and its "::" sub-targets
//   target         every level for target (same as target=trace)
//   level          the level of every target no directive names
// The longest matching target wins; for the same target the later directive
// wins. Without a bare level, unnamed targets are off; an empty filter
// logs errors only. Level words: trace, debug, info, warn, error, off, in
// any case, plus the aliases warning, err, critical and none.
#pragma once

#include <spdlog/common.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexil::gui {

// The environment variables that replace the default filter and choose
// coloured output.
inline constexpr const char* LOG_FILTER_ENV = "VEXIL_LOG";
inline constexpr const char* LOG_STYLE_ENV = "VEXIL_LOG_STYLE";

// The logger names the program and its library log under.
inline constexpr std::string_view GUI_LOG_TARGET = "vexil_gui";
inline constexpr std::string_view TRANSPORT_LOG_TARGET = "vexil_hid::transport";

struct LogDirective {
    std::string target;
    spdlog::level::level_enum level = spdlog::level::off;
    bool operator==(const LogDirective&) const = default;
};

struct LogFilter {
    std::vector<LogDirective> directives;               // in the order given
    std::optional<spdlog::level::level_enum> fallback;  // the bare level, if any
    std::vector<std::string> warnings;                  // one per skipped directive

    // The level that applies to target (an empty target: only the fallback).
    [[nodiscard]] spdlog::level::level_enum level_for(std::string_view target) const;
};

// Parses a filter; malformed directives are skipped with a warning each.
[[nodiscard]] LogFilter parse_log_filter(std::string_view text);

// Parses one level word; nullopt when it is not one.
[[nodiscard]] std::optional<spdlog::level::level_enum> parse_log_level(std::string_view word);

// "vexil_gui={0},vexil_hid={0}" with warn, info, debug or trace for 0, 1, 2, 3+.
[[nodiscard]] std::string default_log_filter(unsigned verbose);

// always / never / anything else (or unset) = automatic.
[[nodiscard]] spdlog::color_mode parse_log_style(std::optional<std::string_view> style);

// Registers the "vexil_gui" and "vexil_hid::transport" loggers and the
// default logger, all writing "[level target] message" to one shared stderr
// sink, with the levels filter gives them. Call once, before anything logs.
void install_loggers(const LogFilter& filter, spdlog::color_mode colors);

}  // namespace vexil::gui

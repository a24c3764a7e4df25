// The tray's command line: thresholds, the mouse, autostart, -v.
#pragma once

#include <expected>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <vexil/hid.hpp>
#include <vexil/session.hpp>

namespace vexil::tray {

// The tray's own log target.
inline constexpr std::string_view TRAY_LOG_TARGET = "vexil_tray";

struct TrayOptions {
    session::WarningThresholds thresholds;
    std::optional<DeviceSelector> selector;
    unsigned verbose = 0;
    // --autostart on (true) or off (false): write or remove the entry, then exit.
    std::optional<bool> autostart;
    // The options an autostart entry carries: those given of --warn,
    // --critical and --device, in a normalised spelling.
    std::vector<std::string> carried;
};

// Parses the arguments (the program's name first). On help or version, or
// a usage error, prints to `out` or `err` and returns the exit status
// instead: 0, or program::USAGE_ERROR.
[[nodiscard]] std::expected<TrayOptions, int> parse_tray_options(const std::vector<std::string>& arguments,
                                                                 std::ostream& out, std::ostream& err);

}  // namespace vexil::tray

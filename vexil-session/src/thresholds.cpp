// Whether the tray's warning thresholds make sense, in the words of its
// command line.
#include <fmt/format.h>

#include "vexil/session.hpp"

namespace vexil::session {

std::optional<std::string> check_thresholds(WarningThresholds thresholds) {
    constexpr std::uint8_t MAX_PERCENT = 100;
    if (thresholds.warn < 1 || thresholds.warn > MAX_PERCENT) {
        return fmt::format("--warn must be from 1 to 100 (got {})", thresholds.warn);
    }
    if (thresholds.critical != 0 && thresholds.critical >= thresholds.warn) {
        return fmt::format("--critical must be below --warn ({}), or 0 to turn it off (got {})",
                           thresholds.warn, thresholds.critical);
    }
    return std::nullopt;
}

}  // namespace vexil::session

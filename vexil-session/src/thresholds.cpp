// Whether the tray's warning thresholds make sense, in the words of its
// command line.
#include <fmt/format.h>

#include "vexil/session.hpp"

namespace vexil::session {

std::expected<WarningThresholds, std::string> check_thresholds(int warn, int critical) {
    constexpr int MAX_PERCENT = 100;
    if (warn < 1 || warn > MAX_PERCENT) {
        return std::unexpected(fmt::format("--warn must be from 1 to 100 (got {})", warn));
    }
    if (critical < 0 || (critical != 0 && critical >= warn)) {
        return std::unexpected(fmt::format(
            "--critical must be below --warn ({}), or 0 to turn it off (got {})", warn, critical));
    }
    return WarningThresholds{.warn = static_cast<std::uint8_t>(warn),
                             .critical = static_cast<std::uint8_t>(critical)};
}

}  // namespace vexil::session

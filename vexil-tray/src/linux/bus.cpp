// sd-bus's error texts and the tray's logger.
#include "bus.hpp"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <system_error>

#include "tray_options.hpp"

namespace vexil::tray::dbus {

std::string bus_failure(std::string_view what, int negative_errno) {
    return fmt::format("{}: {}", what, std::generic_category().message(-negative_errno));
}

std::shared_ptr<spdlog::logger> tray_log() { return spdlog::get(std::string(TRAY_LOG_TARGET)); }

}  // namespace vexil::tray::dbus

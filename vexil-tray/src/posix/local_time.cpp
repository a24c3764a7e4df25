// The local wall-clock time, from the C library's time zone.
#include <ctime>

#include "platform.hpp"

namespace vexil::tray {

session::ClockTime local_clock_time() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) return {};
    return {.hour = static_cast<std::uint8_t>(local.tm_hour),
            .minute = static_cast<std::uint8_t>(local.tm_min)};
}

}  // namespace vexil::tray

// The local wall-clock time, as Windows keeps it with its time zone.
#include "platform.hpp"

// clang-format off
#include <windows.h>
// clang-format on

#include <cstdint>

namespace vexil::tray {

session::ClockTime local_clock_time() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return {.hour = static_cast<std::uint8_t>(now.wHour), .minute = static_cast<std::uint8_t>(now.wMinute)};
}

}  // namespace vexil::tray

// The snapshot of a mouse's settings read once at connect time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vexil/hid.hpp>

namespace vexil::gui {

inline constexpr std::string_view UNAVAILABLE = "(unavailable)";

// What the pages show; read at connect, patched by successful writes.
struct DeviceState {
    std::string name;
    std::string serial;
    std::string firmware;
    std::optional<DpiStages> stages;
    std::optional<std::uint16_t> idle_seconds;
    DpiPair dpi{};
    std::uint16_t polling_rate_hz = 0;
    std::optional<BatteryStatus> battery;
    std::uint8_t brightness = 0;

    bool operator==(const DeviceState&) const = default;
};

// Reads the device's settings in a fixed order, at most ten exchanges. A
// failed read leaves its field at the default and the sequence goes on.
[[nodiscard]] DeviceState read_device_state(Device& device);

}  // namespace vexil::gui

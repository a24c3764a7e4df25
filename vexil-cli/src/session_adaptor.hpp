// A stand-in for <vexil/session.hpp> while the shared session layer is not
// on this branch: the same names and meanings, only what `vexil` uses.
// Replaced by the real header (and this file deleted) once it lands.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>
#include <vexil/hid.hpp>

namespace vexil {
inline constexpr std::uint8_t LOW_BATTERY_THRESHOLD_MIN_PERCENT = 5;
inline constexpr std::uint8_t LOW_BATTERY_THRESHOLD_MAX_PERCENT = 25;
inline constexpr std::uint8_t REACTIVE_SPEED_MIN = 1;
inline constexpr std::uint8_t REACTIVE_SPEED_MAX = 4;
}  // namespace vexil

namespace vexil::session {

struct DeviceState {
    std::string name;
    std::optional<std::string> serial;
    std::optional<FirmwareVersion> firmware;
    std::optional<DpiPair> dpi;
    std::optional<std::uint16_t> polling_rate_hz;
    std::optional<std::uint8_t> brightness;
    std::optional<DpiStages> stages;
    std::optional<BatteryStatus> battery;
    std::optional<std::uint16_t> idle_seconds;
};

[[nodiscard]] DeviceState read_device_state(Device& device);
[[nodiscard]] Result<Device> open_device(HidContext& hid, const std::optional<DeviceSelector>& selector);

struct SetDpi {
    DpiPair dpi;
};
struct SetDpiStages {
    std::uint8_t active;
    std::vector<DpiPair> stages;
};
struct SetPollingRate {
    std::uint16_t rate_hz;
};
struct SetBrightness {
    Zone zone;
    std::uint8_t brightness;
};
struct SetEffect {
    Zone zone;
    Effect effect;
};
struct SetLowBatteryThreshold {
    std::uint8_t percent;
};
struct SetIdleTime {
    std::uint16_t seconds;
};
using Change = std::variant<SetDpi, SetDpiStages, SetPollingRate, SetBrightness, SetEffect,
                            SetLowBatteryThreshold, SetIdleTime>;

[[nodiscard]] Result<void> send_change(Device& device, const Change& change);

void set_up_logging(unsigned verbose);
[[nodiscard]] std::string_view version_text();

}  // namespace vexil::session

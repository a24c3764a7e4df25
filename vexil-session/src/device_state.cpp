// The connect-time read of a mouse's settings, and how its values read.
#include <fmt/format.h>

#include "vexil/session.hpp"

namespace vexil::session {
namespace {

// The value of a read, or nullopt when it failed.
template <typename T>
std::optional<T> value_of(Result<T> result) {
    if (!result) {
        return std::nullopt;
    }
    return std::move(*result);
}

}  // namespace

std::string firmware_text(FirmwareVersion firmware) {
    return fmt::format("v{}.{}", firmware.major, firmware.minor);
}

DeviceState read_device_state(Device& device) {
    const DeviceSpec& spec = device.device_spec();
    DeviceState state;
    state.name = std::string(spec.name);

    // Each read stands alone: a failure (even a vanished device) leaves its
    // value empty and the next read is still tried.
    state.serial = value_of(get_serial(device));
    state.firmware = value_of(get_firmware_version(device));
    if (spec.dpi) {
        state.dpi = value_of(get_dpi(device));
    }
    if (spec.polling) {
        state.polling_rate_hz = value_of(get_polling_rate(device));
    }
    if (spec.lighting && !spec.lighting->zones.empty()) {
        state.brightness = value_of(get_brightness(device, spec.lighting->zones.front()));
    }
    if (spec.dpi && spec.dpi->max_stages != 0) {
        state.stages = value_of(get_dpi_stages(device));
    }
    if (spec.battery) {
        state.battery = value_of(get_battery(device));
    }
    if (spec.idle) {
        state.idle_seconds = value_of(get_idle_time(device));
    }
    return state;
}

}  // namespace vexil::session

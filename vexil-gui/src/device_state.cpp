// The connect-time read of a mouse's settings.
#include "device_state.hpp"

#include <fmt/format.h>

namespace vexil::gui {

DeviceState read_device_state(Device& device) {
    const DeviceSpec& spec = device.device_spec();
    DeviceState state;
    state.name = std::string(spec.name);
    state.serial = std::string(UNAVAILABLE);
    state.firmware = std::string(UNAVAILABLE);

    // Each read stands alone: a failure (even a vanished device) leaves its
    // field at the default and the next read is still tried.
    if (auto serial = get_serial(device)) {
        state.serial = std::move(*serial);
    }
    if (auto firmware = get_firmware_version(device)) {
        state.firmware = fmt::format("v{}.{}", firmware->major, firmware->minor);
    }
    if (spec.dpi) {
        if (auto dpi = get_dpi(device)) {
            state.dpi = *dpi;
        }
    }
    if (spec.polling) {
        if (auto rate = get_polling_rate(device)) {
            state.polling_rate_hz = *rate;
        }
    }
    if (spec.lighting && !spec.lighting->zones.empty()) {
        if (auto brightness = get_brightness(device, spec.lighting->zones.front())) {
            state.brightness = *brightness;
        }
    }
    if (spec.dpi && spec.dpi->max_stages != 0) {
        if (auto stages = get_dpi_stages(device)) {
            state.stages = std::move(*stages);
        }
    }
    if (spec.battery) {
        if (auto battery = get_battery(device)) {
            state.battery = *battery;
        }
    }
    if (spec.idle) {
        if (auto idle = get_idle_time(device)) {
            state.idle_seconds = *idle;
        }
    }
    return state;
}

}  // namespace vexil::gui

/*
 * Sits between the commands and the device library: it opens a mouse, reads its state and sends
 * single changes. Reading is best effort, so one failed query leaves its field empty and the rest
 * still run. Opening and sending pass the library's error back to the caller instead.
 */
#include "session_adaptor.hpp"

#include <utility>

namespace vexil::session {

DeviceState read_device_state(Device& device) {
    // The spec decides which queries are made, so a group the model lacks costs no exchange. An
    // empty field can thus mean either unsupported or failed.
    const DeviceSpec& spec = device.device_spec();
    DeviceState state;
    state.name = std::string{spec.name};
    if (auto serial = get_serial(device)) state.serial = std::move(*serial);
    if (auto firmware = get_firmware_version(device)) state.firmware = *firmware;
    if (spec.dpi) {
        if (auto dpi = get_dpi(device)) state.dpi = *dpi;
    }
    if (spec.polling) {
        if (auto rate = get_polling_rate(device)) state.polling_rate_hz = *rate;
    }
    // The zone list is checked first because front() on an empty one is undefined. Only the first
    // zone's brightness is reported.
    if (spec.lighting && !spec.lighting->zones.empty()) {
        if (auto brightness = get_brightness(device, spec.lighting->zones.front()))
            state.brightness = *brightness;
    }
    // A model can have DPI but no stages, which max_stages 0 marks.
    if (spec.dpi && spec.dpi->max_stages != 0) {
        if (auto stages = get_dpi_stages(device)) state.stages = std::move(*stages);
    }
    if (spec.battery) {
        if (auto battery = get_battery(device)) state.battery = *battery;
    }
    if (spec.idle) {
        if (auto idle = get_idle_time(device)) state.idle_seconds = *idle;
    }
    return state;
}

Result<Device> open_device(HidContext& hid, const std::optional<DeviceSelector>& selector) {
    // Refreshed before either lookup, so that both work from the current device list.
    hid.refresh_device_list();
    return selector ? open_device_by_id(hid, selector->vendor_id, selector->product_id)
                    : open_first_supported(hid);
}

Result<void> send_change(Device& device, const Change& change) {
    // One overload for each alternative of Change. A new alternative without an overload here
    // fails to compile in std::visit. The device is held by reference, which is enough because the
    // visitor lives only for this call.
    struct Send {
        Device& device;
        Result<void> operator()(const SetDpi& c) const { return set_dpi(device, c.dpi.x, c.dpi.y); }
        Result<void> operator()(const SetDpiStages& c) const {
            return set_dpi_stages(device, c.active, c.stages);
        }
        Result<void> operator()(const SetPollingRate& c) const { return set_polling_rate(device, c.rate_hz); }
        Result<void> operator()(const SetBrightness& c) const {
            return set_brightness(device, c.zone, c.brightness);
        }
        Result<void> operator()(const SetEffect& c) const { return set_effect(device, c.zone, c.effect); }
        Result<void> operator()(const SetLowBatteryThreshold& c) const {
            return set_low_battery_threshold(device, c.percent);
        }
        Result<void> operator()(const SetIdleTime& c) const { return set_idle_time(device, c.seconds); }
    };
    return std::visit(Send{device}, change);
}

// Accepts the verbosity and does nothing with it.
void set_up_logging(unsigned /*verbose*/) {}

std::string_view version_text() { return VEXIL_CLI_VERSION; }

}  // namespace vexil::session

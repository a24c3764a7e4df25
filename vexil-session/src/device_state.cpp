// The connect-time read of a mouse's settings, and how its values read.
#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "vexil/session.hpp"

namespace vexil::session {
namespace {

// Runs the reads of one snapshot in order. A failed read leaves its value
// empty and is logged; a read that ran into the transport's deadline ends
// the snapshot, since every later read would wait as long again.
class SnapshotReader {
public:
    explicit SnapshotReader(DeviceState& state)
        : state_(state), log_(spdlog::get(std::string(SESSION_LOG_TARGET))) {}

    template <typename Read>
    auto operator()(std::string_view what, Read&& read)
        -> std::optional<typename decltype(read())::value_type> {
        if (state_.read_timeout) {
            return std::nullopt;
        }
        auto result = std::forward<Read>(read)();
        if (result) {
            return std::move(*result);
        }
        if (log_) {
            log_->debug("could not read the {}: {}", what, result.error().message());
        }
        if (result.error().kind() == ErrorKind::CommandTimeout && result.error().past_deadline()) {
            state_.read_timeout = std::move(result.error());
            if (log_) log_->debug("no further reads: the mouse did not answer in time");
        }
        return std::nullopt;
    }

private:
    DeviceState& state_;
    std::shared_ptr<spdlog::logger> log_;
};

}  // namespace

void keep_brightness(DeviceState& state, const DeviceSpec& spec, const Zone& zone, std::uint8_t brightness) {
    if (!spec.lighting || spec.lighting->zones.empty()) return;
    if (spec.lighting->zones.front().led_id == zone.led_id) {
        state.brightness = brightness;
    } else {
        state.zone_brightness[zone.led_id] = brightness;
    }
}

Result<std::uint8_t> read_zone_brightness(Device& device, DeviceState& state, const Zone& zone) {
    Result<std::uint8_t> brightness = get_brightness(device, zone);
    if (brightness) keep_brightness(state, device.device_spec(), zone, *brightness);
    return brightness;
}

std::string firmware_text(FirmwareVersion firmware) {
    return fmt::format("v{}.{}", firmware.major, firmware.minor);
}

DeviceState read_device_state(Device& device) {
    const DeviceSpec& spec = device.device_spec();
    DeviceState state;
    state.name = std::string(spec.name);
    SnapshotReader read(state);

    // Each read stands alone: a failure (even a vanished device) leaves its
    // value empty and the next read is still tried.
    state.serial = read("serial", [&] { return get_serial(device); });
    state.firmware = read("firmware version", [&] { return get_firmware_version(device); });
    if (spec.dpi) {
        state.dpi = read("DPI", [&] { return get_dpi(device); });
    }
    if (spec.polling) {
        state.polling_rate_hz = read("polling rate", [&] { return get_polling_rate(device); });
    }
    if (spec.lighting && !spec.lighting->zones.empty()) {
        state.brightness =
            read("brightness", [&] { return get_brightness(device, spec.lighting->zones.front()); });
    }
    if (spec.dpi && spec.dpi->max_stages != 0) {
        state.stages = read("DPI stages", [&] { return get_dpi_stages(device); });
    }
    if (spec.battery) {
        state.battery = read("battery", [&] { return get_battery(device); });
    }
    if (spec.idle) {
        state.idle_seconds = read("idle time", [&] { return get_idle_time(device); });
    }
    return state;
}

}  // namespace vexil::session

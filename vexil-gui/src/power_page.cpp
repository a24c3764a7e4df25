// The Power page: battery state, low-battery threshold and idle time.
#include <fmt/format.h>

#include <cstdint>

#include "page_parts.hpp"
#include "pages.hpp"
#include "widgets.hpp"

namespace vexil::gui {
namespace {

// The Apply button clicked in this frame; its command runs once the page is
// drawn, so at most one runs per frame.
enum class Apply : std::uint8_t { None, Threshold, Idle };

// What the device accepts: its byte range 0x0c..0x3f read back in percent.
constexpr int MIN_THRESHOLD = 5;
constexpr int MAX_THRESHOLD = 25;

void battery_section(App& app, Apply& apply) {
    heading("Battery");
    if (const std::optional<BatteryStatus>& battery = app.device_state.battery) {
        label(fmt::format("Level: {}% ({})", battery->level_percent,
                          battery->charging ? "charging" : "discharging"));
    }
    fit_next_slider("low threshold (%)");
    slider("low threshold (%)", app.threshold_edit, MIN_THRESHOLD, MAX_THRESHOLD);
    if (button("Apply threshold")) {
        apply = Apply::Threshold;
    }
}

void idle_section(App& app, const IdleCaps& idle, Apply& apply) {
    heading("Idle / sleep");
    fit_next_slider("seconds");
    slider("seconds", app.idle_edit, idle.min_seconds, idle.max_seconds);
    if (button("Apply idle")) {
        apply = Apply::Idle;
    }
}

void run(App& app, Apply apply) {
    switch (apply) {
        case Apply::None:
            break;
        case Apply::Threshold: {
            const std::uint8_t percent = app.threshold_edit;
            if (run_command(app, "set threshold",
                            [&](Device& device) { return set_low_battery_threshold(device, percent); }) &&
                app.device_state.battery) {
                app.device_state.battery->low_threshold_percent = percent;
            }
            break;
        }
        case Apply::Idle: {
            const std::uint16_t seconds = app.idle_edit;
            if (run_command(app, "set idle",
                            [&](Device& device) { return set_idle_time(device, seconds); })) {
                app.device_state.idle_seconds = seconds;
            }
            break;
        }
    }
}

}  // namespace

void show_power_page(App& app) {
    if (!app.current_device) {
        return;
    }
    const DeviceSpec& spec = app.current_device->device_spec();
    Apply apply = Apply::None;

    if (spec.battery) {
        battery_section(app, apply);
        gap(16);
    }
    if (spec.idle) {
        idle_section(app, *spec.idle, apply);
    }

    run(app, apply);
}

}  // namespace vexil::gui

// The Power page: battery state, low-battery threshold and idle time.
#include <fmt/format.h>

#include <cstdint>

#include "page_parts.hpp"
#include "pages.hpp"
#include "widgets.hpp"

namespace vexil::gui {
namespace {

// The level line appears only when the snapshot holds a battery status; the threshold slider and
// its button are drawn either way.
void battery_section(App& app, PendingChange& pending) {
    heading("Battery");
    if (const std::optional<BatteryStatus>& battery = app.device_state.battery) {
        label(fmt::format("Level: {}% ({})", battery->level_percent,
                          battery->charging ? "charging" : "discharging"));
    }
    fit_next_slider("low threshold (%)");
    slider("low threshold (%)", app.threshold_edit, LOW_BATTERY_THRESHOLD_MIN_PERCENT,
           LOW_BATTERY_THRESHOLD_MAX_PERCENT);
    pending.button("Apply threshold", [&] { return session::SetLowBatteryThreshold{app.threshold_edit}; });
}

// Takes the idle limits by reference, so the caller must have checked that the device has them.
void idle_section(App& app, const IdleCaps& idle, PendingChange& pending) {
    heading("Idle / sleep");
    fit_next_slider("seconds");
    slider("seconds", app.idle_edit, idle.min_seconds, idle.max_seconds);
    pending.button("Apply idle", [&] { return session::SetIdleTime{app.idle_edit}; });
}

}  // namespace

void show_power_page(App& app) {
    if (!app.current_device) {
        return;
    }
    const DeviceSpec& spec = app.current_device->device_spec();
    PendingChange pending;

    // The two sections are independent, and the gap belongs to the first: a device without a
    // battery entry starts directly with the idle section, and one with neither gets an empty
    // page.
    if (spec.battery) {
        battery_section(app, pending);
        gap(16);
    }
    if (spec.idle) {
        idle_section(app, *spec.idle, pending);
    }

    pending.run(app);
}

}  // namespace vexil::gui

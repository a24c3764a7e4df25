// App: construction, connection attempts, command outcomes and the frame.
#include "app.hpp"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <string>
#include <utility>

#include "pages.hpp"

namespace vexil::gui {
namespace {

// The page edit values that follow a freshly read device.
void refresh_edits(App& app, const DeviceState& state) {
    // A value that could not be read counts as 0, as the pages show it.
    app.dpi_edit = std::max(app.dpi_edit, state.dpi.value_or(DpiPair{}).x);
    if (state.polling_rate_hz.value_or(0) != 0) {
        app.polling_edit = *state.polling_rate_hz;
    }
    app.brightness_edit = state.brightness.value_or(0);
    if (state.stages) {
        // Stage numbers count from 1; a device reporting 0 gets the first.
        app.active_stage_edit = state.stages->active == 0 ? std::uint8_t{1} : state.stages->active;
        app.stage_edits = state.stages->stages;
    }
    if (state.battery) {
        app.threshold_edit = state.battery->low_threshold_percent;
    }
    if (state.idle_seconds) {
        app.idle_edit = *state.idle_seconds;
    }
}

}  // namespace

App::App(std::optional<DeviceSelector> selector_, Clock::time_point now, std::filesystem::path models_file)
    : added_models(std::move(models_file)), selector(selector_) {
    // Without a HID context every attempt reports it on the screen; the
    // log keeps hidapi's own reason for whoever asks with -v.
    if (auto created = HidContext::create()) {
        hid.emplace(std::move(*created));
    } else if (const auto log = spdlog::get(std::string(GUI_LOG_TARGET))) {
        log->warn("hidapi failed to initialize: {}", created.error().message());
    }
    connect(now);
}

void App::connect(Clock::time_point now) {
    // First, so every attempt (failing or manual too) restarts the wait.
    last_attempt = now;
    if (!hid) {
        error = "hidapi failed to initialize";
        error_kind = ErrorKind::Hid;
        return;
    }
    (void)added_models.refresh(*hid);
    Result<session::Connection> opened = session::connect(*hid, selector, chosen_path);
    // The attempt has just enumerated: the list of mice costs nothing more.
    present_mice = session::list_present_mice(*hid);
    unknown_devices = list_unknown_devices(*hid);
    last_listing = now;
    if (opened) {
        error.reset();
        error_kind.reset();
        refresh_edits(*this, opened->state);
        device_state = std::move(opened->state);
        // The old device is closed only now, after the new one was opened
        // and read: emplace destroys it before moving the new one in. (A
        // reset() first is the same, but GCC 14 then warns, wrongly, that the
        // old device's path may be used uninitialised.)
        current_device.emplace(std::move(opened->device));
        zone_edit = 0;
        return;
    }
    current_device.reset();
    if (opened.error().kind() == ErrorKind::NotFound) {
        // The mere absence of a mouse is covered by the no-device screen.
        error.reset();
        error_kind.reset();
    } else {
        error = fmt::format("Connect failed: {}", opened.error().message());
        error_kind = opened.error().kind();
    }
}

bool App::handle_result(std::string_view label, const Result<void>& result) {
    if (result) {
        return true;
    }
    if (result.error().kind() == ErrorKind::Disconnected) {
        current_device.reset();
        error = "Device disconnected. Waiting for replug.";
    } else {
        error = fmt::format("{}: {}", label, result.error().message());
    }
    error_kind = result.error().kind();
    return false;
}

bool App::apply(const session::Change& change) {
    if (!current_device) {
        return false;
    }
    return handle_result(session::change_label(change),
                         session::apply_change(*current_device, device_state, change));
}

void App::choose_mouse(const session::PresentMouse& mouse) { pending_choice = mouse; }

void App::choose_zone(std::size_t index) {
    if (!current_device) return;
    const DeviceSpec& spec = current_device->device_spec();
    if (!spec.lighting || index >= spec.lighting->zones.size()) return;
    zone_edit = index;
    const Zone& zone = spec.lighting->zones[index];
    if (index == 0) {
        brightness_edit = device_state.brightness.value_or(0);
        return;
    }
    if (const auto kept = device_state.zone_brightness.find(zone.led_id);
        kept != device_state.zone_brightness.end()) {
        brightness_edit = kept->second;
        return;
    }
    const Result<std::uint8_t> read = session::read_zone_brightness(*current_device, device_state, zone);
    if (read) {
        brightness_edit = *read;
    } else {
        static_cast<void>(handle_result("get brightness", std::unexpected(read.error())));
    }
}

std::string_view App::connected_path() const {
    return current_device ? std::string_view{current_device->transport().path()} : std::string_view{};
}

bool App::has_other_mice() const {
    // Without a connection and a choice, a lone mouse is the one every
    // attempt tries: there is nothing to choose.
    if (!current_device && !selector && present_mice.size() < 2) return false;
    const std::string_view connected = connected_path();
    return std::ranges::any_of(
        present_mice, [&](const session::PresentMouse& mouse) { return mouse.entry.path != connected; });
}

Clock::duration App::update(Clock::time_point now) {
    // A clock reading earlier than the last attempt makes no attempt.
    if (!current_device && now >= last_attempt && now - last_attempt >= RECONNECT_INTERVAL) {
        connect(now);
    }
    // While connected the list of mice is kept current by enumerating
    // alone, which opens nothing and sends nothing.
    if (hid && current_device && now >= last_listing && now - last_listing >= RECONNECT_INTERVAL) {
        (void)added_models.refresh(*hid);
        hid->refresh_device_list();
        present_mice = session::list_present_mice(*hid);
        unknown_devices = list_unknown_devices(*hid);
        last_listing = now;
    }
    draw_frame(*this, now);
    if (pending_choice) {
        // The chosen mouse acts as --device would from now on.
        selector = DeviceSelector{pending_choice->entry.vendor_id, pending_choice->entry.product_id};
        chosen_path = pending_choice->entry.path;
        pending_choice.reset();
        current_device.reset();  // closed before the chosen one is opened
        connect(now);
    }
    // Without a device the next frame is due when the next attempt is;
    // otherwise (and never later than) one interval ahead. Computed after
    // drawing, which may have reconnected or dropped the device.
    if (!current_device && now >= last_attempt) {
        const Clock::duration until_attempt = last_attempt + RECONNECT_INTERVAL - now;
        return std::clamp<Clock::duration>(until_attempt, Clock::duration::zero(), RECONNECT_INTERVAL);
    }
    return RECONNECT_INTERVAL;
}

}  // namespace vexil::gui

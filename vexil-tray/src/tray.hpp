// The tray's logic, apart from any platform: it asks the session layer's
// watch for readings at the times the rules give or when asked, and hands
// what to show and what to notify to the platform's host.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>
#include <vexil/session.hpp>

#include "tray_host.hpp"

namespace vexil::tray {

// The name one tray per selection owns (the session bus name on Linux, a
// Local\ mutex on Windows): "io.github.vexil.Tray" for any mouse,
// "io.github.vexil.Tray.d1532_007d" for --device 1532:007d.
[[nodiscard]] std::string instance_name(const std::optional<DeviceSelector>& selector);

// Printed by a second tray for the same selection, which then exits 0.
inline constexpr std::string_view ALREADY_RUNNING = "vexil-tray is already running";

// The watch plus what the host last showed. Hosts call these from their
// event loop and sleep until next_reading().
class Tray {
public:
    using Instant = std::chrono::steady_clock::time_point;
    // A reading asked for this soon after the last one is merged into it.
    static constexpr std::chrono::seconds MERGE_WINDOW{5};

    Tray(session::BatteryWatch watch, TrayHost& host);

    // A reading now, of either kind: scheduled at start, when the timer
    // fires and at a wake; on demand when the menu opens or on "Refresh"
    // (after ask_reading()). Shows the result (the first time, and then
    // what changed) and notifies if needed.
    void read(session::ReadingKind kind, session::ClockTime now, Instant instant);
    // A reading is wanted on demand. True when the host should make one
    // (once, soon, as read(OnDemand)); false when the request is merged
    // into one still to come or one that started less than MERGE_WINDOW
    // ago, so a burst of requests costs at most one reading.
    [[nodiscard]] bool ask_reading(Instant instant);
    // Delay until the next scheduled reading.
    [[nodiscard]] std::chrono::seconds next_reading() const noexcept;
    // What to show; before the first reading, the state of no reading.
    [[nodiscard]] const TrayShown& shown() const noexcept { return shown_; }
    // The arguments "Open Vexil" starts vexil-gui with: "--device VID:PID"
    // for the watched mouse, nothing without one.
    [[nodiscard]] std::vector<std::string> window_arguments() const;
    // "Open Vexil", or activating the icon: starts the window on the
    // watched mouse, and logs when it cannot.
    void open_window() const;

private:
    session::BatteryWatch watch_;
    TrayHost* host_;
    TrayShown shown_;
    bool shown_once_ = false;
    bool reading_pending_ = false;
    std::optional<Instant> last_reading_;
};

}  // namespace vexil::tray

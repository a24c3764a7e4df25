// The tray's logic, apart from any platform: it asks the session layer's
// watch for readings at the times the rules give, and hands what to show
// and what to notify to the platform's host.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>
#include <vexil/session.hpp>

#include "icon.hpp"

namespace vexil::tray {

// Everything a host shows at one moment.
struct TrayShown {
    std::string line;  // tooltip title and the menu's first (disabled) line
    session::TrayStatus status = session::TrayStatus::Passive;
    IconFace face;
    bool operator==(const TrayShown&) const = default;
};

// What a platform's tray does for the logic.
class TrayHost {
public:
    virtual ~TrayHost() = default;
    // Updates icon, tooltip, status and menu line.
    virtual void show(const TrayShown& shown) = 0;
    // Shows a notification in place of the previous one.
    virtual void notify(const session::BatteryNotice& notice) = 0;
};

// The watch plus what the host last showed. Hosts call the on_* functions
// from their event loop and sleep until next_reading().
class Tray {
public:
    Tray(session::BatteryWatch watch, session::WarningThresholds thresholds, TrayHost& host);

    // A reading now: at start, at a scheduled time, when the menu opens,
    // on "Refresh", after a resume. Shows the result (the first time, and
    // then when it changed) and notifies if needed.
    void read_now(session::ClockTime now);
    // Delay until the next scheduled reading.
    [[nodiscard]] std::chrono::seconds next_reading() const noexcept;
    // What to show; before the first reading, the state of no reading.
    [[nodiscard]] const TrayShown& shown() const noexcept { return shown_; }
    // The arguments "Open Vexil" starts vexil-gui with: "--device VID:PID"
    // for the watched mouse, nothing without one.
    [[nodiscard]] std::vector<std::string> window_arguments() const;

private:
    session::BatteryWatch watch_;
    session::WarningThresholds thresholds_;
    TrayHost* host_;
    TrayShown shown_;
    bool shown_once_ = false;
};

}  // namespace vexil::tray

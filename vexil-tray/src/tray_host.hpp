// The platform's tray: what it shows and does for the tray's logic, and
// run_tray, which registers the icon, serves its menu, shows notifications
// and runs the event loop until "Quit" or a request to end (tray_host.cpp
// per platform).
#pragma once

#include <string>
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

// Which parts of TrayShown changed since the host last showed it (all of
// them the first time): the host signals these to the panel.
struct TrayChanges {
    bool face = false;
    bool line = false;
    bool status = false;
};

// What a platform's tray does for the logic.
class TrayHost {
public:
    virtual ~TrayHost() = default;
    // Updates icon, tooltip, status and menu line.
    virtual void show(const TrayShown& shown, TrayChanges changed) = 0;
    // Shows a notification in place of the previous one.
    virtual void notify(const session::BatteryNotice& notice) = 0;
};

// Runs the tray on the watch; returns the process's exit status.
[[nodiscard]] int run_tray(session::BatteryWatch watch);

}  // namespace vexil::tray

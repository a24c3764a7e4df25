// The platform's tray: registers the icon, serves its menu, shows
// notifications and runs the event loop until "Quit" or a request to end
// (tray_host.cpp per platform).
#pragma once

#include "tray.hpp"

namespace vexil::tray {

struct TrayRun {
    session::BatteryWatch watch;
    session::WarningThresholds thresholds;
};

// Runs the tray; returns the process's exit status.
[[nodiscard]] int run_tray(TrayRun run);

}  // namespace vexil::tray

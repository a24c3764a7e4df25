// What the item and its menu ask of the running tray.
#pragma once

namespace vexil::tray::dbus {

class TrayActions {
public:
    // "Open Vexil", or activating the icon.
    virtual void open_window() = 0;
    // The menu opens, or "Refresh".
    virtual void read_now() = 0;
    // "Quit": leave the loop with status 0.
    virtual void quit() = 0;

protected:
    ~TrayActions() = default;
};

}  // namespace vexil::tray::dbus

// What the item and its menu ask of the running tray. Each returns at once:
// a bus handler never waits for the mouse.
#pragma once

namespace vexil::tray::dbus {

class TrayActions {
public:
    // "Open Vexil", or activating the icon.
    virtual void open_window() = 0;
    // The menu opens, or "Refresh": a reading is wanted, made after the
    // reply (requests close together are merged into one reading).
    virtual void ask_reading() = 0;
    // "Quit": leave the loop with status 0.
    virtual void quit() = 0;

protected:
    ~TrayActions() = default;
};

}  // namespace vexil::tray::dbus

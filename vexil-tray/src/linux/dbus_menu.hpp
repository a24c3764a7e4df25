// The item's menu, served as com.canonical.dbusmenu: the battery line
// (disabled), "Open Vexil", "Refresh" and "Quit", under fixed ids.
#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "bus.hpp"
#include "tray_actions.hpp"

namespace vexil::tray::dbus {

enum MenuId : std::int32_t { ROOT = 0, LINE = 1, OPEN = 2, REFRESH = 3, QUIT = 4 };

class DbusMenu {
public:
    DbusMenu(sd_bus* bus, TrayActions& actions);
    DbusMenu(const DbusMenu&) = delete;
    DbusMenu& operator=(const DbusMenu&) = delete;

    // Exports the menu at /MenuBar.
    [[nodiscard]] std::expected<void, std::string> start();
    // Sets the first line, which changed, and signals it to the host.
    void show_line(const std::string& line);

    [[nodiscard]] const std::string& line() const noexcept { return line_; }
    [[nodiscard]] TrayActions& actions() const noexcept { return *actions_; }

private:
    sd_bus* bus_;
    TrayActions* actions_;
    std::string line_;
    Slot object_;
};

}  // namespace vexil::tray::dbus

// The tray icon on the session bus: a StatusNotifierItem with its own bus
// name, registered with the panel's StatusNotifierWatcher, and again each
// time a watcher appears (a panel restart).
#pragma once

#include <cstdint>
#include <expected>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "bus.hpp"
#include "tray_actions.hpp"
#include "tray_host.hpp"

namespace vexil::tray::dbus {

inline constexpr const char* ITEM_PATH = "/StatusNotifierItem";
inline constexpr const char* ITEM_INTERFACE = "org.kde.StatusNotifierItem";
inline constexpr const char* MENU_PATH = "/MenuBar";
inline constexpr const char* WATCHER_NAME = "org.kde.StatusNotifierWatcher";

// Printed once when no watcher takes the item at start.
inline constexpr std::string_view NO_TRAY_MESSAGE =
    "vexil-tray: no system tray found; notifications still work. On GNOME, the AppIndicator extension "
    "(gnome-shell-extension-appindicator) shows the icon.";

// One size of IconPixmap: ARGB32 in network byte order.
struct IconBytes {
    int size = 0;
    std::vector<std::uint8_t> argb;
};

// A pixmap as the item's IconPixmap carries it.
[[nodiscard]] IconBytes network_order(const Pixmap& pixmap);

class StatusNotifierItem {
public:
    // `err` receives the no-tray message.
    StatusNotifierItem(sd_bus* bus, TrayActions& actions, std::ostream& err);
    StatusNotifierItem(const StatusNotifierItem&) = delete;
    StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

    // Exports the item, takes its bus name and watches for watchers.
    [[nodiscard]] std::expected<void, std::string> start();
    // Asks the watcher, if any, to show the item.
    void register_with_watcher();
    // Updates what the item shows, and signals the parts that changed.
    void show(const TrayShown& shown, TrayChanges changed);

    [[nodiscard]] const std::string& bus_name() const noexcept { return bus_name_; }
    [[nodiscard]] const TrayShown& shown() const noexcept { return shown_; }
    [[nodiscard]] const std::vector<IconBytes>& icons() const noexcept { return icons_; }
    [[nodiscard]] TrayActions& actions() const noexcept { return *actions_; }

private:
    static int on_registered(sd_bus_message* reply, void* self, sd_bus_error* error);
    static int on_watcher_owner(sd_bus_message* signal, void* self, sd_bus_error* error);
    void emit(const char* member, const std::string* status = nullptr);

    sd_bus* bus_;
    TrayActions* actions_;
    std::ostream* err_;
    std::string bus_name_;
    TrayShown shown_;
    std::vector<IconBytes> icons_;
    bool told_no_tray_ = false;
    Slot object_;
    Slot watcher_match_;
    Slot registration_;
};

}  // namespace vexil::tray::dbus

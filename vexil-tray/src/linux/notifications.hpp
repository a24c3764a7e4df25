// Warnings as desktop notifications (org.freedesktop.Notifications), each
// replacing the previous one so the screen never holds a queue.
#pragma once

#include <cstdint>
#include <vexil/session.hpp>

#include "bus.hpp"

namespace vexil::tray::dbus {

class Notifications {
public:
    explicit Notifications(sd_bus* bus) noexcept : bus_(bus) {}
    Notifications(const Notifications&) = delete;
    Notifications& operator=(const Notifications&) = delete;

    // Sends the notice without waiting for the server; without one, the
    // failure is logged and nothing else happens.
    void notify(const session::BatteryNotice& notice);

private:
    static int on_reply(sd_bus_message* reply, void* self, sd_bus_error* error);

    sd_bus* bus_;
    // The server's id of the last notification, which the next replaces.
    std::uint32_t replaces_id_ = 0;
    Slot pending_;
};

}  // namespace vexil::tray::dbus

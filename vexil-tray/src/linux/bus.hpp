// Owning handles for sd-bus and sd-event objects, and the texts of their
// errors.
#pragma once

#include <spdlog/logger.h>
#include <systemd/sd-bus.h>
#include <systemd/sd-event.h>

#include <memory>
#include <string>
#include <string_view>

namespace vexil::tray::dbus {

struct BusClose {
    // Sends what is queued before closing, so a last signal or a name's
    // release still leaves.
    void operator()(sd_bus* bus) const noexcept { sd_bus_flush_close_unref(bus); }
};
using Bus = std::unique_ptr<sd_bus, BusClose>;

struct SlotUnref {
    void operator()(sd_bus_slot* slot) const noexcept { sd_bus_slot_unref(slot); }
};
// Dropping a slot removes its object, match or pending call's callback.
using Slot = std::unique_ptr<sd_bus_slot, SlotUnref>;

struct MessageUnref {
    void operator()(sd_bus_message* message) const noexcept { sd_bus_message_unref(message); }
};
using Message = std::unique_ptr<sd_bus_message, MessageUnref>;

struct EventUnref {
    void operator()(sd_event* event) const noexcept { sd_event_unref(event); }
};
using Event = std::unique_ptr<sd_event, EventUnref>;

struct EventSourceUnref {
    void operator()(sd_event_source* source) const noexcept { sd_event_source_disable_unref(source); }
};
using EventSource = std::unique_ptr<sd_event_source, EventSourceUnref>;

// "<what>: <the errno's text>" for sd-bus's negative errno results.
[[nodiscard]] std::string bus_failure(std::string_view what, int negative_errno);

// The tray's logger, or null when logging is not set up (tests).
[[nodiscard]] std::shared_ptr<spdlog::logger> tray_log();

}  // namespace vexil::tray::dbus

// Notify calls to the desktop's notification server.
#include "notifications.hpp"

#include <spdlog/logger.h>

namespace vexil::tray::dbus {
namespace {

// The urgency hint's levels: normal for the first warning, critical for
// the second.
std::uint8_t urgency(session::BatteryAlert alert) {
    return alert == session::BatteryAlert::CriticallyLow ? 2 : 1;
}

}  // namespace

void Notifications::notify(const session::BatteryNotice& notice) {
    sd_bus_slot* slot = nullptr;
    // Notify(app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout)
    const int r = sd_bus_call_method_async(
        bus_, &slot, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
        "org.freedesktop.Notifications", "Notify", on_reply, this, "susssasa{sv}i", "Vexil", replaces_id_, "",
        notice.title.c_str(), notice.body.c_str(), 0, 1, "urgency", "y", urgency(notice.alert), -1);
    if (r < 0) {
        if (const auto log = tray_log()) log->warn("{}", bus_failure("cannot send the notification", r));
        return;
    }
    pending_.reset(slot);
}

int Notifications::on_reply(sd_bus_message* reply, void* self, sd_bus_error*) {
    auto& me = *static_cast<Notifications*>(self);
    if (const sd_bus_error* error = sd_bus_message_get_error(reply)) {
        if (const auto log = tray_log()) {
            log->warn("no notification shown ({}): {}", error->name, error->message ? error->message : "");
        }
        return 0;
    }
    std::uint32_t id = 0;
    if (sd_bus_message_read(reply, "u", &id) >= 0) me.replaces_id_ = id;
    return 0;
}

}  // namespace vexil::tray::dbus

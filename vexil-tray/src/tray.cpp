// The tray's logic: readings through the watch, shown through the host.
#include "tray.hpp"

#include <utility>

namespace vexil::tray {
namespace {

TrayShown shown_for(const session::BatteryView& view, session::WarningThresholds thresholds) {
    return {.line = session::battery_line(view),
            .status = session::tray_status(view, thresholds),
            .face = icon_face(view)};
}

}  // namespace

Tray::Tray(session::BatteryWatch watch, session::WarningThresholds thresholds, TrayHost& host)
    : watch_(std::move(watch)),
      thresholds_(thresholds),
      host_(&host),
      shown_(shown_for(watch_.view(), thresholds_)) {}

void Tray::read_now(session::ClockTime now) {
    const session::BatteryWatch::Update update = watch_.read(now);
    TrayShown next = shown_for(update.view, thresholds_);
    // Hosts signal every change to the panel, so an unchanged reading
    // sends nothing.
    if (!shown_once_ || next != shown_) {
        shown_ = std::move(next);
        shown_once_ = true;
        host_->show(shown_);
    }
    if (update.notice) host_->notify(*update.notice);
}

std::chrono::seconds Tray::next_reading() const noexcept { return watch_.interval(); }

std::vector<std::string> Tray::window_arguments() const {
    const auto& selector = watch_.view().selector;
    if (!selector) return {};
    return {"--device", vid_pid_text(selector->vendor_id, selector->product_id)};
}

}  // namespace vexil::tray

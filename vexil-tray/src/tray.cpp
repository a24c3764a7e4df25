// The tray's logic: readings through the watch, shown through the host.
#include "tray.hpp"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <utility>

#include "platform.hpp"
#include "tray_options.hpp"

namespace vexil::tray {
namespace {

// A reading travels from the watch through shown_for, which derives line, status and face from one
// view, and reaches the host only when it differs from what was shown last. On-demand readings
// take two calls: ask_reading grants one and marks it pending, and read with OnDemand settles it.
// Opening the window reuses the selector of the watch's current view.
TrayShown shown_for(const session::BatteryView& view, session::WarningThresholds thresholds) {
    return {.line = session::battery_line(view),
            .status = session::tray_status(view, thresholds),
            .face = icon_face(view)};
}

}  // namespace

std::string instance_name(const std::optional<DeviceSelector>& selector) {
    // A bus name's element may not start with a digit: "d" for device.
    if (!selector) return "io.github.vexil.Tray";
    return fmt::format("io.github.vexil.Tray.d{:04x}_{:04x}", selector->vendor_id, selector->product_id);
}

// The view is taken from watch_, not from the parameter, which has been moved from by then; this
// relies on watch_ being declared before shown_. The host is kept by pointer and must outlive the
// tray.
Tray::Tray(session::BatteryWatch watch, TrayHost& host)
    : watch_(std::move(watch)), host_(&host), shown_(shown_for(watch_.view(), watch_.thresholds())) {}

void Tray::read(session::ReadingKind kind, session::ClockTime now, Instant instant) {
    // A scheduled reading leaves a granted request pending, so ask_reading refuses further ones
    // until the promised reading is made.
    if (kind == session::ReadingKind::OnDemand) reading_pending_ = false;
    last_reading_ = instant;
    const session::BatteryWatch::Update update = watch_.read(now, kind);
    TrayShown next = shown_for(update.view, watch_.thresholds());
    // Hosts signal every change to the panel, so an unchanged reading
    // sends nothing.
    const TrayChanges changed{.face = !shown_once_ || next.face != shown_.face,
                              .line = !shown_once_ || next.line != shown_.line,
                              .status = !shown_once_ || next.status != shown_.status};
    if (changed.face || changed.line || changed.status) {
        shown_ = std::move(next);
        shown_once_ = true;
        host_->show(shown_, changed);
    }
    // Independent of the comparison above: a notice goes out even when nothing shown has changed.
    if (update.notice) host_->notify(*update.notice);
}

bool Tray::ask_reading(Instant instant) {
    // Scheduled readings count too. With a window of 5 s, a request 4 s after the last reading is
    // refused, and one at exactly 5 s is granted.
    if (reading_pending_ || (last_reading_ && instant - *last_reading_ < MERGE_WINDOW)) return false;
    reading_pending_ = true;
    return true;
}

std::chrono::seconds Tray::next_reading() const noexcept { return watch_.interval(); }

std::vector<std::string> Tray::window_arguments() const {
    const auto& selector = watch_.view().selector;
    if (!selector) return {};
    return {"--device", vid_pid_text(selector->vendor_id, selector->product_id)};
}

void Tray::open_window() const {
    const std::filesystem::path program = window_program();
    if (launch(program, window_arguments())) return;
    if (const auto log = spdlog::get(std::string(TRAY_LOG_TARGET)))
        log->warn("cannot start {}", program.string());
}

}  // namespace vexil::tray

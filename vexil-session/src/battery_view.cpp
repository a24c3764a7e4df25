// The words and the status the tray shows for a battery view.
#include <fmt/format.h>
#include <fmt/ranges.h>

#include "vexil/session.hpp"

namespace vexil::session {
namespace {

constexpr std::string_view NO_MOUSE = "Vexil: no wireless mouse found";

std::string level_text(const BatteryView& view) {
    return fmt::format("{}: {} %", view.name, view.charge->level_percent);
}

}  // namespace

std::string battery_line(const BatteryView& view) {
    switch (view.mouse) {
        case BatteryView::Mouse::None:
            return std::string(NO_MOUSE);
        case BatteryView::Mouse::Refused:
            return fmt::format("{}", fmt::join(permission_hint(), " "));
        case BatteryView::Mouse::Present:
            break;
    }
    // Present but never read successfully (asleep from the start, or a
    // first 0 waiting for its confirmation): no number is made up.
    if (!view.charge) {
        return fmt::format("{}: {}", view.name,
                           view.asleep ? "asleep, battery not read yet" : "battery not read yet");
    }
    // A sleeping mouse's charging state is as old as its level.
    if (view.asleep && view.read_at) {
        return fmt::format("{} (asleep, read at {:02}:{:02})", level_text(view), view.read_at->hour,
                           view.read_at->minute);
    }
    if (view.asleep) return level_text(view) + " (asleep)";
    if (view.charge->charging) return level_text(view) + " (charging)";
    return level_text(view);
}

TrayStatus tray_status(const BatteryView& view, WarningThresholds thresholds) {
    if (view.mouse == BatteryView::Mouse::None) return TrayStatus::Passive;
    if (view.mouse == BatteryView::Mouse::Present && view.charge && !view.charge->charging &&
        view.charge->level_percent < thresholds.warn) {
        return TrayStatus::NeedsAttention;
    }
    return TrayStatus::Active;
}

BatteryNotice battery_notice(BatteryAlert alert, const BatteryView& view) {
    return BatteryNotice{
        .alert = alert,
        .title = alert == BatteryAlert::CriticallyLow ? "Mouse battery critically low" : "Mouse battery low",
        .body = view.charge ? level_text(view) : view.name,
    };
}

}  // namespace vexil::session

// What one mouse's battery readings become: the value shown, whether the
// mouse sleeps, when to read next, and which warning goes out.
#include "vexil/session.hpp"

namespace vexil::session {
namespace {

// Good readings in a row below a threshold before its warning goes out.
constexpr int READINGS_TO_WARN = 2;

}  // namespace

BatteryRules::BatteryRules(WarningThresholds thresholds) noexcept : thresholds_(thresholds) {}

std::chrono::seconds BatteryRules::interval() const noexcept {
    return asleep() ? ASLEEP_INTERVAL : AWAKE_INTERVAL;
}

std::optional<BatteryAlert> BatteryRules::record(const Result<BatteryCharge>& reading, ClockTime at,
                                                 ReadingKind kind) {
    if (kind == ReadingKind::OnDemand) {
        // Shown, but counted towards nothing (see the class): a failure
        // leaves everything as it was, a 0 is shown only once the schedule
        // confirmed it, and a good level ends "asleep" (the mouse answered)
        // without touching the runs below the thresholds, a run of
        // failures short of sleep, or a 0 waiting for its confirmation.
        if (!reading || (reading->level_percent == 0 && !(shown_ && shown_->level_percent == 0)))
            return std::nullopt;
        if (asleep()) failures_ = 0;
        shown_ = *reading;
        read_at_ = at;
        return std::nullopt;
    }
    // A failed read says nothing about the level: it counts towards sleep
    // and leaves the last good value and the runs below the thresholds as
    // they were (the readings either side of it are still consecutive).
    if (!reading) {
        ++failures_;
        unconfirmed_zero_.reset();
        return std::nullopt;
    }
    // A sleeping or half-connected mouse often answers 0: a lone 0 is not
    // believed and counts as a failed read, so 0 followed by a timeout is
    // sleep, not an empty battery. The next 0 confirms it.
    if (reading->level_percent == 0 && !unconfirmed_zero_) {
        unconfirmed_zero_ = *reading;
        ++failures_;
        return std::nullopt;
    }
    if (reading->level_percent != 0) unconfirmed_zero_.reset();

    failures_ = 0;
    shown_ = *reading;
    read_at_ = at;

    const std::uint8_t level = reading->level_percent;
    const bool watch_critical = thresholds_.critical != 0;
    if (reading->charging) {
        // Plugged in: the next descent warns again, from its start.
        warn_armed_ = critical_armed_ = true;
        below_warn_ = below_critical_ = 0;
        return std::nullopt;
    }
    below_warn_ = level < thresholds_.warn ? below_warn_ + 1 : 0;
    below_critical_ = watch_critical && level < thresholds_.critical ? below_critical_ + 1 : 0;
    if (level > thresholds_.warn + REARM_MARGIN) warn_armed_ = true;
    if (level > thresholds_.critical + REARM_MARGIN) critical_armed_ = true;

    if (watch_critical && critical_armed_ && below_critical_ >= READINGS_TO_WARN) {
        // The critical warning covers the low one: that one must not come
        // later in the same descent.
        critical_armed_ = warn_armed_ = false;
        return BatteryAlert::CriticallyLow;
    }
    if (warn_armed_ && below_warn_ >= READINGS_TO_WARN) {
        warn_armed_ = false;
        return BatteryAlert::Low;
    }
    return std::nullopt;
}

}  // namespace vexil::session

// The Linux tray: a StatusNotifierItem with its menu and notifications on
// the session bus, served from one thread by sd-event.
//
// A bus handler never reads the mouse: it marks a reading wanted and
// replies at once. The reading runs afterwards from a deferred source, at
// idle priority so every queued call is answered first; the item is slow to
// answer only while that one reading runs (about 1.5 s with a late mouse),
// which keeps all of the tray on one thread.
#include "tray_host.hpp"

#include <signal.h>
#include <spdlog/logger.h>
#include <time.h>

#include <chrono>
#include <iostream>
#include <utility>

#include "dbus_menu.hpp"
#include "notifications.hpp"
#include "platform.hpp"
#include "status_notifier_item.hpp"
#include "tray.hpp"

namespace vexil::tray {
namespace {

using dbus::tray_log;

// How late a scheduled reading may come, so the kernel can group wake-ups.
constexpr std::uint64_t TIMER_ACCURACY_US = 1'000'000;

class BusTray final : public TrayHost, public dbus::TrayActions {
public:
    BusTray(sd_bus* bus, sd_event* event, session::BatteryWatch watch, std::ostream& err)
        : event_(event),
          item_(bus, *this, err),
          menu_(bus, *this),
          notifications_(bus),
          tray_(std::move(watch), *this) {}

    // Exports the item and menu, makes the timer and the deferred reading,
    // reads once so the panel's first look finds the level, then asks the
    // panel to show the item.
    [[nodiscard]] std::expected<void, std::string> start() {
        if (auto started = item_.start(); !started) return started;
        if (auto started = menu_.start(); !started) return started;
        sd_event_source* source = nullptr;
        // Boot time counts a suspend: a reading that fell due while the
        // system slept comes as soon as it wakes.
        int r =
            sd_event_add_time_relative(event_, &source, CLOCK_BOOTTIME, 0, TIMER_ACCURACY_US, on_timer, this);
        if (r < 0) return std::unexpected(dbus::bus_failure("cannot make the reading timer", r));
        timer_.reset(source);
        r = sd_event_add_defer(event_, &source, on_demand, this);
        if (r >= 0) demand_.reset(source);
        if (r >= 0) r = sd_event_source_set_priority(source, SD_EVENT_PRIORITY_IDLE);
        if (r >= 0) r = sd_event_source_set_enabled(source, SD_EVENT_OFF);
        if (r < 0) return std::unexpected(dbus::bus_failure("cannot make the reading on demand", r));
        read_scheduled();
        item_.register_with_watcher();
        return {};
    }

    [[nodiscard]] const std::string& bus_name() const noexcept { return item_.bus_name(); }

    void show(const TrayShown& shown, TrayChanges changed) override {
        item_.show(shown, changed);
        if (changed.line) menu_.show_line(shown.line);
    }
    void notify(const session::BatteryNotice& notice) override { notifications_.notify(notice); }

    void open_window() override { tray_.open_window(); }
    void ask_reading() override {
        if (!tray_.ask_reading(std::chrono::steady_clock::now())) return;
        if (const int r = sd_event_source_set_enabled(demand_.get(), SD_EVENT_ONESHOT); r < 0) {
            if (const auto log = tray_log())
                log->error("{}", dbus::bus_failure("cannot ask for a reading", r));
        }
    }
    void quit() override { sd_event_exit(event_, 0); }

private:
    // A scheduled reading, then the timer set for the next one. Readings
    // on demand leave the schedule alone, so clicking cannot put it off.
    void read_scheduled() {
        tray_.read(session::ReadingKind::Scheduled, local_clock_time(), std::chrono::steady_clock::now());
        const auto delay = std::chrono::duration_cast<std::chrono::microseconds>(tray_.next_reading());
        int r = sd_event_source_set_time_relative(timer_.get(), static_cast<std::uint64_t>(delay.count()));
        if (r >= 0) r = sd_event_source_set_enabled(timer_.get(), SD_EVENT_ONESHOT);
        if (r < 0) {
            if (const auto log = tray_log())
                log->error("{}", dbus::bus_failure("cannot arm the reading timer", r));
        }
    }
    static int on_timer(sd_event_source*, std::uint64_t, void* self) {
        static_cast<BusTray*>(self)->read_scheduled();
        return 0;
    }
    static int on_demand(sd_event_source*, void* self) {
        auto& me = *static_cast<BusTray*>(self);
        me.tray_.read(session::ReadingKind::OnDemand, local_clock_time(), std::chrono::steady_clock::now());
        return 0;
    }

    sd_event* event_;
    dbus::StatusNotifierItem item_;
    dbus::DbusMenu menu_;
    dbus::Notifications notifications_;
    Tray tray_;
    dbus::EventSource timer_;
    dbus::EventSource demand_;
};

int fail(std::string_view message) {
    std::cerr << "vexil-tray: " << message << '\n';
    return 1;
}

int on_termination(sd_event_source* source, const signalfd_siginfo* info, void*) {
    if (const auto log = tray_log()) log->info("ending on signal {}", info->ssi_signo);
    return sd_event_exit(sd_event_source_get_event(source), 0);
}

// SIGTERM and SIGINT end the loop with status 0. sd-event takes a signal
// only while it is blocked (systemd 252 cannot block it for us); starting
// the window resets the mask in the child.
std::expected<void, std::string> take_termination_signals(sd_event* event) {
    sigset_t termination;
    sigemptyset(&termination);
    sigaddset(&termination, SIGTERM);
    sigaddset(&termination, SIGINT);
    if (sigprocmask(SIG_BLOCK, &termination, nullptr) != 0)
        return std::unexpected(dbus::bus_failure("cannot block SIGTERM and SIGINT", -errno));
    for (const int signal_number : {SIGTERM, SIGINT}) {
        if (const int r = sd_event_add_signal(event, nullptr, signal_number, on_termination, nullptr); r < 0)
            return std::unexpected(dbus::bus_failure("cannot watch for SIGTERM and SIGINT", r));
    }
    return {};
}

}  // namespace

int run_tray(session::BatteryWatch watch) {
    sd_event* made = nullptr;
    if (const int r = sd_event_new(&made); r < 0)
        return fail(dbus::bus_failure("cannot make the event loop", r));
    const dbus::Event event(made);
    sd_bus* opened = nullptr;
    if (const int r = sd_bus_open_user(&opened); r < 0)
        return fail(dbus::bus_failure("cannot connect to the session bus", r));
    const dbus::Bus bus(opened);

    // One tray per selection: the name is taken before the mouse is touched.
    const std::string instance = instance_name(watch.selector());
    if (const int r = sd_bus_request_name(bus.get(), instance.c_str(), 0); r == -EEXIST) {
        std::cerr << ALREADY_RUNNING << '\n';
        return 0;
    } else if (r < 0) {
        return fail(dbus::bus_failure("cannot take the bus name " + instance, r));
    }

    if (auto taken = take_termination_signals(event.get()); !taken) return fail(taken.error());
    // A lost bus ends the loop with status 1.
    int r = sd_bus_attach_event(bus.get(), event.get(), SD_EVENT_PRIORITY_NORMAL);
    if (r >= 0) r = sd_bus_set_exit_on_disconnect(bus.get(), 1);
    if (r < 0) return fail(dbus::bus_failure("cannot serve the session bus", r));

    BusTray tray(bus.get(), event.get(), std::move(watch), std::cerr);
    if (auto started = tray.start(); !started) return fail(started.error());
    r = sd_event_loop(event.get());
    // Leave the panel at once rather than when the connection closes.
    sd_bus_release_name(bus.get(), tray.bus_name().c_str());
    if (r < 0) return fail(dbus::bus_failure("the event loop failed", r));
    if (r != 0) return fail("lost the session bus");
    return 0;
}

}  // namespace vexil::tray

// The Linux tray: a StatusNotifierItem with its menu and notifications on
// the session bus, served from one thread.
#include "tray_host.hpp"

#include <spdlog/logger.h>

#include <iostream>
#include <optional>
#include <utility>

#include "dbus_menu.hpp"
#include "event_loop.hpp"
#include "notifications.hpp"
#include "platform.hpp"
#include "status_notifier_item.hpp"

namespace vexil::tray {
namespace {

using dbus::tray_log;

class BusTray final : public TrayHost, public dbus::TrayActions {
public:
    BusTray(sd_bus* bus, dbus::EventLoop& loop, TrayRun run, std::ostream& err)
        : loop_(&loop),
          item_(bus, *this, err),
          menu_(bus, *this),
          notifications_(bus),
          tray_(std::move(run.watch), run.thresholds, *this) {}

    // Exports the item and menu, reads once so the panel's first look finds
    // the level, then asks the panel to show the item.
    [[nodiscard]] std::expected<void, std::string> start() {
        if (auto started = item_.start(); !started) return started;
        if (auto started = menu_.start(); !started) return started;
        read_now();
        item_.register_with_watcher();
        return {};
    }

    [[nodiscard]] const std::string& bus_name() const noexcept { return item_.bus_name(); }

    void show(const TrayShown& shown) override {
        item_.show(shown);
        menu_.show_line(shown.line);
    }
    void notify(const session::BatteryNotice& notice) override { notifications_.notify(notice); }

    void open_window() override {
        const std::filesystem::path program = window_program();
        if (!launch(program, tray_.window_arguments())) {
            if (const auto log = tray_log()) log->warn("cannot start {}", program.string());
        }
    }
    // Every reading, scheduled or asked for, restarts the interval.
    void read_now() override {
        tray_.read_now(local_clock_time());
        loop_->arm(tray_.next_reading());
    }
    void quit() override { loop_->quit(); }

private:
    dbus::EventLoop* loop_;
    dbus::StatusNotifierItem item_;
    dbus::DbusMenu menu_;
    dbus::Notifications notifications_;
    Tray tray_;
};

int fail(std::string_view message) {
    std::cerr << "vexil-tray: " << message << '\n';
    return 1;
}

}  // namespace

int run_tray(TrayRun run) {
    sd_bus* opened = nullptr;
    if (const int r = sd_bus_open_user(&opened); r < 0)
        return fail(dbus::bus_failure("cannot connect to the session bus", r));
    const dbus::Bus bus(opened);
    auto loop = dbus::EventLoop::create();
    if (!loop) return fail(loop.error());

    BusTray tray(bus.get(), *loop, std::move(run), std::cerr);
    if (auto started = tray.start(); !started) return fail(started.error());
    const auto ran = loop->run(bus.get(), [&tray](bool resumed) {
        if (resumed) {
            if (const auto log = tray_log()) log->info("the system resumed from sleep; reading now");
        }
        tray.read_now();
    });
    // Leave the panel at once rather than when the connection closes.
    sd_bus_release_name(bus.get(), tray.bus_name().c_str());
    if (!ran) return fail(ran.error());
    return 0;
}

}  // namespace vexil::tray

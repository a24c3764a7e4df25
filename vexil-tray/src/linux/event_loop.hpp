// The tray's one thread: it sleeps in poll() on the bus, a timer armed for
// the next reading and the termination signals, so it wakes once per
// reading and when the desktop talks to it.
#pragma once

#include <chrono>
#include <expected>
#include <functional>
#include <string>
#include <vexil/session.hpp>

#include "bus.hpp"

namespace vexil::tray::dbus {

// A file descriptor closed with its owner.
class Descriptor {
public:
    Descriptor() noexcept = default;
    explicit Descriptor(int fd) noexcept : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept;
    Descriptor& operator=(Descriptor&& other) noexcept;
    ~Descriptor();
    [[nodiscard]] int get() const noexcept { return fd_; }

private:
    int fd_ = -1;
};

class EventLoop {
public:
    // Takes SIGTERM and SIGINT as events instead of letting them end the
    // process, and makes the timer.
    [[nodiscard]] static std::expected<EventLoop, std::string> create();

    // The next tick, `delay` from now (replacing any earlier one).
    void arm(std::chrono::seconds delay) const;
    // Serves the bus until quit() or a termination signal. Each timer tick
    // calls `on_tick`, told whether the system slept since the previous one.
    [[nodiscard]] std::expected<void, std::string> run(sd_bus* bus,
                                                       const std::function<void(bool resumed)>& on_tick);
    void quit() noexcept { quitting_ = true; }

private:
    EventLoop(Descriptor timer, Descriptor signals) noexcept;
    bool tick();

    Descriptor timer_;
    Descriptor signals_;
    session::ResumeDetector resume_;
    bool quitting_ = false;
};

}  // namespace vexil::tray::dbus

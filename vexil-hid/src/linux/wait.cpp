// The transport's waits on Linux: an absolute monotonic sleep with the
// timer slack lowered, finished by a short spin.
#include "wait.hpp"

#include <sys/prctl.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <thread>

namespace vexil::wait {
namespace {

// How long before the deadline the sleep ends and a spin on the clock takes
// over. Even with 1 ns of slack a sleeping thread here wakes some 40-50 us
// late; 60 us covers that, at the price of at most 60 us of CPU per exchange.
constexpr std::chrono::nanoseconds SPIN_MARGIN{60'000};

std::chrono::nanoseconds monotonic_now() noexcept {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

}  // namespace

// A relative sleep of 800 us ends late by the kernel's timer slack (50 us by
// default) plus the wake-up latency, about 12% of the wait, and reading a
// device state is a series of such waits on the UI thread. So: an absolute
// CLOCK_MONOTONIC deadline (immune to EINTR restarts adding up), this
// thread's timer slack lowered to 1 ns for the sleep and restored after, and
// the last SPIN_MARGIN spent reading the clock, which cannot end before the
// deadline.
void precisely(std::chrono::nanoseconds delay) noexcept {
    const auto deadline = monotonic_now() + delay;
    const auto sleep_until = deadline - SPIN_MARGIN;
    const timespec ts{
        static_cast<time_t>(std::chrono::duration_cast<std::chrono::seconds>(sleep_until).count()),
        static_cast<long>((sleep_until % std::chrono::seconds(1)).count())};
    const int old_slack = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
    prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
    if (old_slack > 0) prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(old_slack), 0, 0, 0);
    while (monotonic_now() < deadline) {
    }
}

// Linux sleeps to within the timer slack (50 us), well inside a millisecond.
void until(std::chrono::steady_clock::time_point deadline) noexcept {
    std::this_thread::sleep_until(deadline);
}

}  // namespace vexil::wait

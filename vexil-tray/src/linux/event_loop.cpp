// poll() on the bus, a timerfd and a signalfd.
#include "event_loop.hpp"

#include <poll.h>
#include <signal.h>
#include <spdlog/logger.h>
#include <sys/signalfd.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <utility>

namespace vexil::tray::dbus {
namespace {

std::chrono::nanoseconds clock_now(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// Must be called straight after the failing call, before anything else can change errno. The sign
// is flipped because bus_failure takes sd-bus's negative form.
std::string errno_failure(std::string_view what) { return bus_failure(what, -errno); }

// How long poll() may sleep for the bus: until its own deadline (a method
// call's timeout), or without limit when it has none.
int bus_timeout_ms(sd_bus* bus) {
    // sd-bus gives an absolute CLOCK_MONOTONIC time in microseconds, with the largest value for no
    // deadline and 0 for work that is already waiting.
    std::uint64_t deadline_us = 0;
    if (sd_bus_get_timeout(bus, &deadline_us) < 0 || deadline_us == std::numeric_limits<std::uint64_t>::max())
        return -1;
    if (deadline_us == 0) return 0;
    const auto now = std::chrono::duration_cast<std::chrono::microseconds>(clock_now(CLOCK_MONOTONIC));
    const auto left = std::chrono::microseconds(deadline_us) - now;
    if (left <= std::chrono::microseconds::zero()) return 0;
    // Rounded up: with 0.4 ms left, rounding down would give 0 and make the loop spin until the
    // deadline. The result is then capped to what poll()'s int can hold.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    return static_cast<int>(std::min<std::int64_t>(ms, std::numeric_limits<int>::max()));
}

}  // namespace

// The source is left at -1, so only one Descriptor closes the number.
Descriptor::Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
    // Assigning an object to itself would otherwise close the descriptor and then keep its dead
    // number.
    if (this != &other) {
        if (fd_ >= 0) close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

Descriptor::~Descriptor() {
    if (fd_ >= 0) close(fd_);
}

EventLoop::EventLoop(Descriptor timer, Descriptor signals) noexcept
    : timer_(std::move(timer)), signals_(std::move(signals)) {
    // The first tick compares against now.
    resume_.tick(clock_now(CLOCK_BOOTTIME), clock_now(CLOCK_MONOTONIC));
}

std::expected<EventLoop, std::string> EventLoop::create() {
    sigset_t termination;
    sigemptyset(&termination);
    sigaddset(&termination, SIGTERM);
    sigaddset(&termination, SIGINT);
    // Blocked before the signalfd exists, since an unblocked SIGTERM or SIGINT would take its
    // default action and end the process instead of being queued for reading.
    if (sigprocmask(SIG_BLOCK, &termination, nullptr) != 0)
        return std::unexpected(errno_failure("cannot block SIGTERM and SIGINT"));
    Descriptor signals(signalfd(-1, &termination, SFD_CLOEXEC | SFD_NONBLOCK));
    if (signals.get() < 0) return std::unexpected(errno_failure("cannot create a signalfd"));
    // Boot time counts a suspend: a reading due while the system slept comes
    // as soon as it resumes, not a whole interval later.
    Descriptor timer(timerfd_create(CLOCK_BOOTTIME, TFD_CLOEXEC | TFD_NONBLOCK));
    if (timer.get() < 0) return std::unexpected(errno_failure("cannot create a timerfd"));
    return EventLoop(std::move(timer), std::move(signals));
}

// Arms a single expiry and replaces any earlier one. The interval stays zero, so the timer does
// not repeat and each further tick needs another arm(). Negative delays count as now.
void EventLoop::arm(std::chrono::seconds delay) const {
    itimerspec when{};
    when.it_value.tv_sec = std::max<std::chrono::seconds::rep>(delay.count(), 0);
    // A zero it_value disarms; "now" is the smallest delay instead.
    if (when.it_value.tv_sec == 0) when.it_value.tv_nsec = 1;
    if (timerfd_settime(timer_.get(), 0, &when, nullptr) != 0) {
        if (const auto log = tray_log()) log->error("{}", errno_failure("cannot arm the reading timer"));
    }
}

bool EventLoop::tick() {
    std::uint64_t expirations = 0;
    // Reading the count clears the timer's readiness; otherwise poll() would return at once on
    // every round. The read fails without blocking when no expiry is pending, for example after
    // the timer was armed again.
    if (read(timer_.get(), &expirations, sizeof expirations) != sizeof expirations) return false;
    return true;
}

std::expected<void, std::string> EventLoop::run(sd_bus* bus,
                                                const std::function<void(bool resumed)>& on_tick) {
    while (!quitting_) {
        // Everything the bus has queued first: poll() only reports new data.
        int r = 0;
        // quitting_ is tested before each message, so a handler that quits stops the loop even
        // with more messages queued.
        while (!quitting_ && (r = sd_bus_process(bus, nullptr)) > 0) {
        }
        if (r < 0) return std::unexpected(bus_failure("lost the session bus", r));
        if (quitting_) break;

        // Asked anew each round, because the bus wants POLLOUT only while it has unsent data.
        const int bus_events = sd_bus_get_events(bus);
        if (bus_events < 0) return std::unexpected(bus_failure("lost the session bus", bus_events));
        // The code below picks entries by position: 0 is the bus, 1 the timer, 2 the signals. The
        // bus's own result needs no check, as sd_bus_process runs at the top of each round, which
        // also handles its timeouts.
        std::array<pollfd, 3> fds{
            {{.fd = sd_bus_get_fd(bus), .events = static_cast<short>(bus_events), .revents = 0},
             {.fd = timer_.get(), .events = POLLIN, .revents = 0},
             {.fd = signals_.get(), .events = POLLIN, .revents = 0}}};
        if (poll(fds.data(), fds.size(), bus_timeout_ms(bus)) < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(errno_failure("poll"));
        }
        // Signals come before the timer, so a termination request that arrives together with a
        // tick ends the loop without starting another reading.
        if ((fds[2].revents & POLLIN) != 0) {
            signalfd_siginfo info{};
            if (read(signals_.get(), &info, sizeof info) == sizeof info) {
                if (const auto log = tray_log()) log->info("ending on signal {}", info.ssi_signo);
            }
            quit();
        }
        if (!quitting_ && (fds[1].revents & POLLIN) != 0 && tick()) {
            // CLOCK_BOOTTIME counts time spent suspended and CLOCK_MONOTONIC does not, so the two
            // drift apart by the length of a suspend.
            on_tick(resume_.tick(clock_now(CLOCK_BOOTTIME), clock_now(CLOCK_MONOTONIC)));
        }
    }
    return {};
}

}  // namespace vexil::tray::dbus

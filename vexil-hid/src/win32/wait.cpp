// The transport's waits on Windows: a waitable timer for most of the wait,
// finished by a short spin on the clock.
#include <windows.h>
// windows.h first: the multimedia timer header needs its types.
#include <timeapi.h>

#include <chrono>

#include "wait.hpp"

namespace vexil::wait {
namespace {

using Clock = std::chrono::steady_clock;

// CREATE_WAITABLE_TIMER_HIGH_RESOLUTION (Windows 10 1803 and later), which
// mingw-w64's headers do not define yet.
constexpr DWORD HIGH_RESOLUTION_TIMER = 0x00000002;

// How long before the deadline the timer is set to fire, the rest being
// spun. Wine ends timer waits on its server's millisecond ticks, so a
// high-resolution timer there fires up to about 1.3 ms late (measured here);
// Windows' high-resolution timers do better. An ordinary timer, even with a
// 1 ms system timer period, can be two periods late. Waits shorter than the
// margin (the 800 us one) are all spin: at most the margin in CPU per wait.
constexpr std::chrono::microseconds HIGH_RESOLUTION_MARGIN{1500};
constexpr std::chrono::microseconds COARSE_MARGIN{2500};

// A one-shot timer for this wait. Where Windows has no high-resolution
// timer, the system timer period is raised to 1 ms for the timer's life, so
// a pause is never stretched to the default 15.6 ms tick.
class Timer {
public:
    Timer() noexcept
        : handle_(CreateWaitableTimerExW(nullptr, nullptr, HIGH_RESOLUTION_TIMER, TIMER_ALL_ACCESS)) {
        if (handle_ != nullptr) return;
        handle_ = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
        coarse_ = timeBeginPeriod(1) == TIMERR_NOERROR;
    }
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    ~Timer() {
        if (coarse_) timeEndPeriod(1);
        if (handle_ != nullptr) CloseHandle(handle_);
    }

    std::chrono::nanoseconds margin() const noexcept {
        return coarse_ ? COARSE_MARGIN : HIGH_RESOLUTION_MARGIN;
    }

    // Blocks for about `duration` (at least 100 ns). Without a timer it
    // returns at once and the caller's spin does all the waiting.
    void sleep(std::chrono::nanoseconds duration) const noexcept {
        if (handle_ == nullptr) return;
        LARGE_INTEGER due{};
        due.QuadPart = -static_cast<LONGLONG>(duration.count() / 100);  // relative, in 100 ns units
        if (SetWaitableTimer(handle_, &due, 0, nullptr, nullptr, FALSE))
            WaitForSingleObject(handle_, INFINITE);
    }

private:
    HANDLE handle_;
    bool coarse_ = false;
};

// The spin reads the clock, so it cannot end before the deadline however
// early or late the timer fired. The timer is closed before the spin, and
// not made at all for a wait all spin, so its system calls fall inside the
// wait rather than after the deadline.
void sleep_then_spin(Clock::time_point deadline) noexcept {
    if (deadline - Clock::now() > HIGH_RESOLUTION_MARGIN) {
        const Timer timer;
        const auto asleep = deadline - timer.margin() - Clock::now();
        if (asleep > std::chrono::nanoseconds::zero()) timer.sleep(asleep);
    }
    while (Clock::now() < deadline) YieldProcessor();
}

}  // namespace

// Sleep(1) lasts a whole system timer tick (15.6 ms by default), and
// std::this_thread::sleep_for below a millisecond may not sleep at all
// (under Wine it returns at once).
void precisely(std::chrono::nanoseconds delay) noexcept {
    sleep_then_spin(Clock::now() + std::chrono::duration_cast<Clock::duration>(delay));
}

void until(std::chrono::steady_clock::time_point deadline) noexcept { sleep_then_spin(deadline); }

}  // namespace vexil::wait

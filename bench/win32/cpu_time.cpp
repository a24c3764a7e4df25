/*
 * Adds the kernel and user times Windows keeps for the process, each cut to whole microseconds; a
 * failed query gives zero.
 */
#include "cpu_time.hpp"

#include <windows.h>

namespace vexil::bench {

namespace {

// FILETIME counts 100 ns steps.
std::chrono::microseconds from_filetime(const FILETIME& time) {
    // Widened before the shift, as 32 bits cannot shift by 32: high 1, low 0 gives 4294967296
    // steps, 429496729 us.
    const auto steps = (static_cast<unsigned long long>(time.dwHighDateTime) << 32U) | time.dwLowDateTime;
    return std::chrono::microseconds(static_cast<long long>(steps / 10U));
}

}  // namespace

std::chrono::microseconds process_cpu_time() {
    FILETIME created{};
    FILETIME exited{};
    FILETIME kernel{};
    FILETIME user{};
    if (GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user) == 0) {
        return std::chrono::microseconds{0};
    }
    return from_filetime(kernel) + from_filetime(user);
}

}  // namespace vexil::bench

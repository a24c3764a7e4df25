/*
 * Reads the process-wide CPU clock, which counts all threads together, and cuts the result to
 * whole microseconds.
 */
#include <time.h>

#include "cpu_time.hpp"

namespace vexil::bench {

std::chrono::microseconds process_cpu_time() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) +
           std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::nanoseconds(now.tv_nsec));
}

}  // namespace vexil::bench

/*
 * Takes the CPU time of all threads from the process clock, dropping any part of a microsecond.
 */
#include "cpu_time.hpp"

#include <time.h>

namespace vexil::bench {

std::chrono::microseconds process_cpu_time() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) +
           std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::nanoseconds(now.tv_nsec));
}

}  // namespace vexil::bench

// The process's CPU time (user and system), one file per platform:
// posix/cpu_time.cpp, win32/cpu_time.cpp.
#pragma once

#include <chrono>

namespace vexil::bench {

[[nodiscard]] std::chrono::microseconds process_cpu_time();

}  // namespace vexil::bench

// The process's CPU time (user and system), one file per platform:
// cpu_time_posix.cpp, cpu_time_win32.cpp.
#pragma once

#include <chrono>

namespace vexil::bench {

[[nodiscard]] std::chrono::microseconds process_cpu_time();

}  // namespace vexil::bench

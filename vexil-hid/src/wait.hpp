// The transport's waits, one implementation per platform.
#pragma once

#include <chrono>

namespace vexil::wait {

// Blocks for at least `delay` and as little longer as the platform allows
// (tens of microseconds, not a scheduler tick).
void precisely(std::chrono::nanoseconds delay) noexcept;

// Sleeps until `deadline` with about a millisecond's accuracy or better:
// the re-read pauses are 1 to 16 ms, so a coarse system tick would double
// them.
void until(std::chrono::steady_clock::time_point deadline) noexcept;

}  // namespace vexil::wait

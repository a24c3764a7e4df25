// When the transport reads a reply, and how long it keeps re-reading one
// that is not final; with the fuzz build's switch that removes the waits.
#pragma once

#include <algorithm>
#include <chrono>

#include "vexil/hid.hpp"
#include "wait.hpp"

namespace vexil::exchange_timing {

// A wireless receiver may not have the answer ready after DELAY: it returns
// a busy (0x01) or unprocessed (0x00) reply, or the reply to an earlier
// command. The transport then reads again, never resending the request,
// with pauses growing from FIRST_PAUSE to MAX_PAUSE, until the reply is
// final or REREAD_DEADLINE has passed since the write.
using Clock = std::chrono::steady_clock;
inline constexpr std::chrono::milliseconds FIRST_PAUSE{1};
inline constexpr std::chrono::milliseconds MAX_PAUSE{16};
inline constexpr std::chrono::milliseconds REREAD_DEADLINE{500};

// The most re-reads that start before the deadline when the first read comes
// after DELAY and every pause lasts exactly as asked.
constexpr int max_rereads() {
    std::chrono::nanoseconds elapsed = Transport::DELAY;
    std::chrono::nanoseconds pause = FIRST_PAUSE;
    int rereads = 0;
    while (elapsed < REREAD_DEADLINE) {
        elapsed += pause;
        pause = std::min<std::chrono::nanoseconds>(pause * 2, MAX_PAUSE);
        ++rereads;
    }
    return rereads;
}
inline constexpr int MAX_REREADS = max_rereads();

// The fuzz build's switch: no wait before the first read and no pauses
// between re-reads, so the reply fuzzer runs at the speed of the code under
// test. Without pauses, time would run out only after thousands of reads,
// so there the deadline is MAX_REREADS re-reads instead: the same read count
// as a real exchange at most, and the same outcome. Only the clang libFuzzer
// build may set it: an ordinary build always waits.
#if defined(VEXIL_FUZZ_NO_WAIT)
#if !defined(__clang__)
#error "VEXIL_FUZZ_NO_WAIT is for the clang libFuzzer build only"
#else
#if !__has_feature(coverage_sanitizer)
#error "VEXIL_FUZZ_NO_WAIT needs the fuzzer instrumentation (-fsanitize=fuzzer-no-link)"
#endif
#endif
inline constexpr bool FUZZ_NO_WAIT = true;
#else
inline constexpr bool FUZZ_NO_WAIT = false;
#endif

inline void wait_before_first_read(std::chrono::nanoseconds delay) noexcept {
    if constexpr (!FUZZ_NO_WAIT) wait::precisely(delay);
}

// Sleeps `pause`, but never past the deadline.
inline void pause_before_reread(Clock::time_point deadline, std::chrono::nanoseconds pause) noexcept {
    if constexpr (!FUZZ_NO_WAIT) {
        wait::until(std::min(Clock::now() + std::chrono::duration_cast<Clock::duration>(pause), deadline));
    }
}

inline bool past_deadline(Clock::time_point deadline, int rereads) noexcept {
    if constexpr (FUZZ_NO_WAIT) return rereads >= MAX_REREADS;
    return Clock::now() >= deadline;
}

}  // namespace vexil::exchange_timing

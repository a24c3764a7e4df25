// Telling a system sleep from a late timer tick: only boot time counts the
// time spent asleep, so the gap between the two clocks grows by the sleep.
#include "vexil/session.hpp"

namespace vexil::session {

bool ResumeDetector::tick(std::chrono::nanoseconds boottime, std::chrono::nanoseconds monotonic) noexcept {
    const std::chrono::nanoseconds gap = boottime - monotonic;
    const bool slept = last_gap_ && gap - *last_gap_ > SLACK;
    last_gap_ = gap;
    return slept;
}

}  // namespace vexil::session

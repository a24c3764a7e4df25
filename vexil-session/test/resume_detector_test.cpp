// Telling a resume from sleep by the gap between boot time and monotonic
// time, across a series of ticks.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "vexil/session.hpp"

namespace vexil::session::resume_detector_test {
namespace {

using namespace std::chrono_literals;

struct Tick {
    std::chrono::nanoseconds boottime;
    std::chrono::nanoseconds monotonic;
    bool resumed;
};

TEST(ResumeDetector, ResumedWhenBootTimeGainsMoreThanTheSlack) {
    struct Case {
        const char* name;
        std::vector<Tick> ticks;
    };
    const Case cases[] = {
        // The clocks already differ at start-up (an earlier sleep): only a
        // change of the difference counts, never the first tick.
        {"FirstTickNeverResumes", {{3600s, 60s, false}}},
        {"SteadyTicks", {{100s, 100s, false}, {160s, 160s, false}, {220s, 220s, false}}},
        {"LateTickIsNotSleep", {{100s, 100s, false}, {400s, 400s, false}}},
        {"WithinSlack", {{100s, 100s, false}, {162s, 160s, false}}},
        {"JustPastSlack", {{100s, 100s, false}, {162s + 1ns, 160s, true}}},
        {"SleepThenSteady",
         {{100s, 100s, false}, {3760s, 160s, true}, {3820s, 220s, false}, {7420s, 280s, true}}},
        {"OffsetAtStart", {{5000s, 100s, false}, {5060s, 160s, false}, {9000s, 220s, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResumeDetector detector;
        for (const Tick& tick : c.ticks)
            EXPECT_EQ(detector.tick(tick.boottime, tick.monotonic), tick.resumed);
    }
}

}  // namespace
}  // namespace vexil::session::resume_detector_test

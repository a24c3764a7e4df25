// The battery rules fed scripted readings on a stepped clock: what is
// shown after each reading, when the mouse counts as asleep, when it is
// read next, and which warnings go out.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "vexil/session.hpp"

namespace vexil::session::battery_rules_test {
namespace {

using Alert = std::optional<BatteryAlert>;
// A step that expects no warning. record() returns its alert as an optional, so these constants
// can be compared with the result directly.
constexpr Alert NONE = std::nullopt;
constexpr Alert LOW = BatteryAlert::Low;
constexpr Alert CRITICAL = BatteryAlert::CriticallyLow;

// Seconds until the next scheduled reading. The test divides this by 60 to move its clock, so it
// has to be a whole number of minutes.
constexpr int AWAKE = 60;
// The longer wait once a mouse counts as asleep: 300 seconds, so a reading at 14:02 is followed by
// one at 14:07.
constexpr int ASLEEP = 300;

// A reading off the cable. Only these can lead to a warning in the table.
Result<BatteryCharge> level(std::uint8_t percent) { return BatteryCharge{percent, false}; }
// A reading on the cable. It is shown with "(charging)" and sends no warning, however low the
// percentage.
Result<BatteryCharge> charging(std::uint8_t percent) { return BatteryCharge{percent, true}; }
// The ways a read fails without the mouse going away; all are the same to
// the rules.
const Result<BatteryCharge> TIMEOUT = std::unexpected(DeviceError::command_timeout());
// The table mixes this with the other two failures inside one silent run, which shows that the
// count towards sleep does not depend on the kind of error.
const Result<BatteryCharge> NO_ANSWER = std::unexpected(DeviceError::deadline_passed());
const Result<BatteryCharge> MISMATCH = std::unexpected(DeviceError::response_mismatch());

// Written as the fifth value of a step; rows that leave it out are scheduled readings.
constexpr ReadingKind ON_DEMAND = ReadingKind::OnDemand;

// One reading and what follows from it: the line shown (the mouse is
// called "M"), the warning, and the seconds until the next scheduled
// reading, which also steps the clock after a scheduled reading. A reading
// on demand comes between two scheduled ones, at the same minute.
struct Step {
    // Handed to record() as it is, failures included.
    Result<BatteryCharge> reading;
    // The whole line expected after this reading has been recorded, so a wrong level, charging
    // mark or sleep state shows up here.
    std::string line;
    // What the same record() call must return, not a state that lasts: the step after a warning
    // expects NONE again.
    Alert alert;
    // Compared with interval() in seconds, then cut to whole minutes for the clock. A value of 90
    // would move the clock by one minute only.
    int next_in;
    // The default keeps four-value rows valid, so this member has to stay last.
    ReadingKind kind = ReadingKind::Scheduled;
};

// One run of readings through one set of rules. The steps build on each other, so adding or
// removing one can change what every later step should expect.
struct Scenario {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    WarningThresholds thresholds;
    std::vector<Step> steps;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of Scenario. Without
// it a failure would print the raw bytes of the struct.
void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

// Low needs a reading under 15 and critical one under 5. Ten points on top give the re-arming
// marks: above 25 for low, above 15 for critical. That is why a 20 re-arms critical and leaves low
// spent.
constexpr WarningThresholds DEFAULT{15, 5};

// Two rules run through the table. A warning needs two scheduled readings in a row below its
// threshold: 14, a timeout, then 12 sends low at the 12. A 0 is believed once a second scheduled 0
// follows it: 40, 0, 0 shows 0 % on the third reading, and critical goes out on the fourth,
// because the first 0 was not counted. Until confirmed, a 0 counts as silence, so 0 followed by a
// timeout means asleep.
const Scenario SCENARIOS[] = {
    {"DescentWarnsOnceAndChargingRearms",
     DEFAULT,
     {
         {level(50), "M: 50 %", NONE, AWAKE},
         {level(16), "M: 16 %", NONE, AWAKE},
         {level(14), "M: 14 %", NONE, AWAKE},
         // A timeout between two readings below warn neither shows nor
         // breaks the run: 14 then 12 are two readings in a row.
         {TIMEOUT, "M: 14 %", NONE, AWAKE},
         {level(12), "M: 12 %", LOW, AWAKE},
         {level(11), "M: 11 %", NONE, AWAKE},
         {charging(30), "M: 30 % (charging)", NONE, AWAKE},
         {level(13), "M: 13 %", NONE, AWAKE},
         {level(12), "M: 12 %", LOW, AWAKE},
         {level(4), "M: 4 %", NONE, AWAKE},
         {level(3), "M: 3 %", CRITICAL, AWAKE},
         {level(2), "M: 2 %", NONE, AWAKE},
         {level(1), "M: 1 %", NONE, AWAKE},
     }},
    {"BothDueOnOneReadingSendsOnlyCritical",
     DEFAULT,
     {
         {level(50), "M: 50 %", NONE, AWAKE},
         {level(4), "M: 4 %", NONE, AWAKE},
         {level(3), "M: 3 %", CRITICAL, AWAKE},
         // Back above critical + 10 re-arms critical only: low stays spent
         // for this descent.
         {level(20), "M: 20 %", NONE, AWAKE},
         {level(14), "M: 14 %", NONE, AWAKE},
         {level(13), "M: 13 %", NONE, AWAKE},
         {level(4), "M: 4 %", NONE, AWAKE},
         {level(3), "M: 3 %", CRITICAL, AWAKE},
     }},
    {"RearmsOnlyAboveThresholdPlusTen",
     DEFAULT,
     {
         {level(14), "M: 14 %", NONE, AWAKE},
         {level(13), "M: 13 %", LOW, AWAKE},
         {level(25), "M: 25 %", NONE, AWAKE},
         {level(14), "M: 14 %", NONE, AWAKE},
         {level(13), "M: 13 %", NONE, AWAKE},
         {level(26), "M: 26 %", NONE, AWAKE},
         {level(14), "M: 14 %", NONE, AWAKE},
         {level(13), "M: 13 %", LOW, AWAKE},
     }},
    {"NothingWhileCharging",
     DEFAULT,
     {
         {charging(10), "M: 10 % (charging)", NONE, AWAKE},
         {charging(9), "M: 9 % (charging)", NONE, AWAKE},
         {charging(3), "M: 3 % (charging)", NONE, AWAKE},
         {charging(2), "M: 2 % (charging)", NONE, AWAKE},
         // Unplugged: the count starts with the first reading off the cable.
         {level(8), "M: 8 %", NONE, AWAKE},
         {level(7), "M: 7 %", LOW, AWAKE},
     }},
    {"AReadingAboveBreaksTheRun",
     DEFAULT,
     {
         {level(14), "M: 14 %", NONE, AWAKE},
         {level(15), "M: 15 %", NONE, AWAKE},
         {level(14), "M: 14 %", NONE, AWAKE},
         {level(14), "M: 14 %", LOW, AWAKE},
     }},
    {"CriticalZeroTurnsTheSecondWarningOff",
     WarningThresholds{15, 0},
     {
         {level(3), "M: 3 %", NONE, AWAKE},
         {level(2), "M: 2 %", LOW, AWAKE},
         {level(1), "M: 1 %", NONE, AWAKE},
         {level(1), "M: 1 %", NONE, AWAKE},
     }},
    {"SleepingMouseKeepsItsLastValue",
     DEFAULT,
     {
         {level(50), "M: 50 %", NONE, AWAKE},  // 14:00
         {TIMEOUT, "M: 50 %", NONE, AWAKE},    // 14:01
         {NO_ANSWER, "M: 50 % (asleep, read at 14:00)", NONE, ASLEEP},
         {MISMATCH, "M: 50 % (asleep, read at 14:00)", NONE, ASLEEP},  // 14:07
         {level(48), "M: 48 %", NONE, AWAKE},                          // 14:12
         {TIMEOUT, "M: 48 %", NONE, AWAKE},
         {level(47), "M: 47 %", NONE, AWAKE},
     }},
    {"ChargingIsNotShownWhileAsleep",
     DEFAULT,
     {
         {charging(60), "M: 60 % (charging)", NONE, AWAKE},
         {TIMEOUT, "M: 60 % (charging)", NONE, AWAKE},
         {TIMEOUT, "M: 60 % (asleep, read at 14:00)", NONE, ASLEEP},
     }},
    {"WarningsSurviveSleep",
     DEFAULT,
     {
         {level(14), "M: 14 %", NONE, AWAKE},
         {TIMEOUT, "M: 14 %", NONE, AWAKE},
         {TIMEOUT, "M: 14 % (asleep, read at 14:00)", NONE, ASLEEP},
         {level(13), "M: 13 %", LOW, AWAKE},
     }},
    {"SingleZeroIsNeverShown",
     DEFAULT,
     {
         {level(40), "M: 40 %", NONE, AWAKE},
         {level(0), "M: 40 %", NONE, AWAKE},
         {level(38), "M: 38 %", NONE, AWAKE},
         {level(0), "M: 38 %", NONE, AWAKE},
     }},
    {"ZeroThenTimeoutIsSleepNotEmpty",
     DEFAULT,
     {
         {level(40), "M: 40 %", NONE, AWAKE},  // 14:00
         {level(0), "M: 40 %", NONE, AWAKE},
         {TIMEOUT, "M: 40 % (asleep, read at 14:00)", NONE, ASLEEP},
         {level(0), "M: 40 % (asleep, read at 14:00)", NONE, ASLEEP},
         {TIMEOUT, "M: 40 % (asleep, read at 14:00)", NONE, ASLEEP},
         {level(0), "M: 40 % (asleep, read at 14:00)", NONE, ASLEEP},
         {level(39), "M: 39 %", NONE, AWAKE},
     }},
    {"ZerosBetweenLowReadingsAreNotCounted",
     DEFAULT,
     {
         {level(14), "M: 14 %", NONE, AWAKE},
         {level(0), "M: 14 %", NONE, AWAKE},
         {level(13), "M: 13 %", LOW, AWAKE},
     }},
    {"ConfirmedZeroIsShownThenWarned",
     DEFAULT,
     {
         {level(40), "M: 40 %", NONE, AWAKE},  // 14:00
         {level(0), "M: 40 %", NONE, AWAKE},   // 14:01
         {level(0), "M: 0 %", NONE, AWAKE},    // 14:02
         {level(0), "M: 0 %", CRITICAL, AWAKE},
         {TIMEOUT, "M: 0 %", NONE, AWAKE},
         {TIMEOUT, "M: 0 % (asleep, read at 14:03)", NONE, ASLEEP},
     }},
    {"ChargingZeroNeedsConfirmingToo",
     DEFAULT,
     {
         {charging(0), "M: battery not read yet", NONE, AWAKE},
         {charging(45), "M: 45 % (charging)", NONE, AWAKE},
     }},
    {"AsleepFromTheStart",
     DEFAULT,
     {
         {TIMEOUT, "M: battery not read yet", NONE, AWAKE},
         {NO_ANSWER, "M: asleep, battery not read yet", NONE, ASLEEP},
         {level(0), "M: asleep, battery not read yet", NONE, ASLEEP},
         {level(70), "M: 70 %", NONE, AWAKE},
     }},
    // Clicking Refresh on a sleeping mouse that answers 0 must not make a
    // confirmed 0 out of a lone one.
    {"ZerosOnDemandConfirmNothing",
     DEFAULT,
     {
         {level(40), "M: 40 %", NONE, AWAKE},
         {level(0), "M: 40 %", NONE, AWAKE},
         {level(0), "M: 40 %", NONE, AWAKE, ON_DEMAND},
         {level(0), "M: 40 %", NONE, AWAKE, ON_DEMAND},
         {level(0), "M: 40 %", NONE, AWAKE, ON_DEMAND},
         {level(0), "M: 0 %", NONE, AWAKE},
         // Confirmed by the schedule: a 0 on demand is shown, and warns not.
         {level(0), "M: 0 %", NONE, AWAKE, ON_DEMAND},
         {level(0), "M: 0 %", CRITICAL, AWAKE},
     }},
    {"ReadingsOnDemandNeitherCountNorResetAWarning",
     DEFAULT,
     {
         {level(50), "M: 50 %", NONE, AWAKE},
         {level(14), "M: 14 %", NONE, AWAKE},
         {level(13), "M: 13 %", NONE, AWAKE, ON_DEMAND},
         {level(20), "M: 20 %", NONE, AWAKE, ON_DEMAND},
         {level(13), "M: 13 %", LOW, AWAKE},
     }},
    {"FailuresOnDemandAreNotSleep",
     DEFAULT,
     {
         {level(50), "M: 50 %", NONE, AWAKE},  // 14:00
         {TIMEOUT, "M: 50 %", NONE, AWAKE, ON_DEMAND},
         {NO_ANSWER, "M: 50 %", NONE, AWAKE, ON_DEMAND},
         {TIMEOUT, "M: 50 %", NONE, AWAKE},  // 14:01
         {TIMEOUT, "M: 50 %", NONE, AWAKE, ON_DEMAND},
         {level(0), "M: 50 %", NONE, AWAKE, ON_DEMAND},
         {TIMEOUT, "M: 50 % (asleep, read at 14:00)", NONE, ASLEEP},
         // A mouse that answers on demand is awake again.
         {level(49), "M: 49 %", NONE, AWAKE, ON_DEMAND},
         {level(48), "M: 48 %", NONE, AWAKE},
     }},
};

// Empty because the rules and the clock live in the test body, which gives each scenario a fresh
// start.
class BatteryRulesScenarios : public ::testing::TestWithParam<Scenario> {};

// Plays the steps in order. The checks are EXPECTs, so a failed step does not end the scenario;
// one early mistake may make later steps fail too, and the first failure is the one to read.
TEST_P(BatteryRulesScenarios, ShowsWarnsAndSchedulesAsScripted) {
    const Scenario& s = GetParam();
    // Made once for all steps, since the run of low readings, the spent warnings and the silence
    // count must carry over from one reading to the next.
    BatteryRules rules(s.thresholds);
    // Minutes since midnight, starting at 14:00. The "read at 14:00" texts in the table depend on
    // this start.
    int minutes = 14 * 60;
    std::size_t index = 0;
    for (const Step& step : s.steps) {
        // 842 minutes becomes 14:02. Nothing wraps at midnight, so a scenario must end before
        // 24:00.
        const ClockTime at{static_cast<std::uint8_t>(minutes / 60), static_cast<std::uint8_t>(minutes % 60)};
        // Names the step in failure messages, counting from 0. Minutes are not padded here: 14:2
        // means 14:02.
        SCOPED_TRACE(testing::Message()
                     << "reading " << index++ << " at " << minutes / 60 << ":" << minutes % 60);
        // Must come before the view is filled in, because the calls below report the state this
        // reading leaves behind.
        const Alert alert = rules.record(step.reading, at, step.kind);
        BatteryView view;
        // The charge is part of the line for a present mouse only, so any other kind would hide
        // what the rules say.
        view.mouse = BatteryView::Mouse::Present;
        view.name = "M";
        view.charge = rules.shown();
        // Visible in the line only while the mouse is asleep, so a wrong time is caught in those
        // steps alone.
        view.read_at = rules.read_at();
        view.asleep = rules.asleep();
        EXPECT_EQ(battery_line(view), step.line);
        EXPECT_EQ(alert, step.alert);
        EXPECT_EQ(rules.interval(), std::chrono::seconds(step.next_in));
        // Moves by the scripted wait, not by interval(), so a wrong interval does not also shift
        // the times. A reading on demand leaves the clock alone: after 50 % at 14:00, the demands
        // and the next scheduled reading all happen at 14:01.
        if (step.kind == ReadingKind::Scheduled) minutes += step.next_in / 60;
    }
}

// Names each test after its scenario instead of its index, so one can be picked with a filter and
// keeps its name when rows are added.
INSTANTIATE_TEST_SUITE_P(Table, BatteryRulesScenarios, ::testing::ValuesIn(SCENARIOS),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vexil::session::battery_rules_test

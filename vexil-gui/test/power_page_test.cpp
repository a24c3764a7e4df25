// The Power page, headless against simulated mice: its sections per record
// and per battery reading, the slider limits, what the Apply buttons send and
// record, and failures.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <hidsim/hidsim.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "headless.hpp"
#include "page_test_support.hpp"

namespace vexil::gui {
namespace {

using test::Harness;
using test::request;

// The battery and idle groups use different transaction ids here, so an Apply request built with
// the other group's id fails the comparison in SendsAndRecords.
constexpr std::uint16_t WIRELESS =
    0x007d;  // Razer DeathAdder V2 Pro (Wireless): battery txn 0x3f, idle txn 0xff
constexpr std::uint16_t IDLE_ONLY = 0x0048;  // Razer Orochi Chroma
constexpr std::uint16_t NEITHER = 0x0084;    // Razer DeathAdder V2

// Keys of two reads in command class 0x07. Failing the charging read alone is enough to leave the
// page without a battery level, as the BatteryUnread case expects.
const std::uint16_t CHARGING_READ = hidsim::command_key(0x07, 0x84);
const std::uint16_t IDLE_READ = hidsim::command_key(0x07, 0x83);

// A wireless mouse at 73 % (byte 186), charging or not, and with the reads
// listed in `unread` answered as unsupported.
hidsim::MouseConfig wireless(bool charging = false, std::set<std::uint16_t> unread = {}) {
    hidsim::MouseConfig config = test::sim_mouse(WIRELESS);
    // By byte_to_percent, (186 * 100 + 127) / 255 = 73 in whole numbers, the level the layout
    // cases expect.
    config.state.battery_level = 186;
    config.state.charging = charging;
    config.unsupported_commands = std::move(unread);
    return config;
}

class PowerPage : public test::PageTest {};

// ---------------------------------------------------------------------------
// What is shown

const std::vector<std::string> IDLE_SECTION{"heading:Idle / sleep", "slider:seconds=300",
                                            "button:Apply idle"};

// A missing level removes only its label. The threshold slider and button stay, since they follow
// from the record having a battery group, not from a successful reading.
std::vector<std::string> battery_then_idle(std::optional<std::string> level) {
    std::vector<std::string> layout{"heading:Battery"};
    if (level) {
        layout.push_back("label:" + *level);
    }
    // hidsim's threshold byte 0x26 reads as 15 %.
    layout.insert(layout.end(), {"slider:low threshold (%)=15", "button:Apply threshold", "gap:16"});
    layout.insert(layout.end(), IDLE_SECTION.begin(), IDLE_SECTION.end());
    return layout;
}

// The mouse decides what the page can show; the layout lists the expected widgets from top to
// bottom as "kind:text" entries.
struct LayoutCase {
    std::string name;
    hidsim::MouseConfig mouse;
    std::vector<std::string> layout;
};

// PowerPage is already a gtest fixture, so only the parameter interface is added. TestWithParam
// would bring in a second Test base.
class PowerLayout : public PowerPage, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(PowerLayout, ShowsTheGroupsTheRecordHas) {
    Harness& h = open(GetParam().mouse, Tab::Power);
    // Comparing the whole vector catches missing, extra and reordered widgets alike.
    EXPECT_EQ(test::page_layout(h), GetParam().layout);
    EXPECT_TRUE(sent().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Power, PowerLayout,
    ::testing::Values(
        LayoutCase{"Charging", wireless(true), battery_then_idle("Level: 73% (charging)")},
        LayoutCase{"Discharging", wireless(false), battery_then_idle("Level: 73% (discharging)")},
        LayoutCase{"BatteryUnread", wireless(false, {CHARGING_READ}), battery_then_idle(std::nullopt)},
        // No gap above the idle heading without a battery.
        LayoutCase{"IdleWithoutBattery", test::sim_mouse(IDLE_ONLY), IDLE_SECTION},
        LayoutCase{"Neither", test::sim_mouse(NEITHER), {}}),
    [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Slider limits

struct SliderCase {
    // The press is a fraction of the slider's width, 0 for the left end and 1 for the right.
    std::string name;
    std::string slider;
    float press;
    int expected;
};

class PowerSliders : public PowerPage, public ::testing::WithParamInterface<SliderCase> {};

TEST_P(PowerSliders, StopAtTheirEnds) {
    Harness& h = open(wireless(), Tab::Power);
    // Must stop the test on failure, because the next line dereferences what find returns for the
    // same label.
    ASSERT_TRUE(h.press_slider(GetParam().slider, GetParam().press));
    EXPECT_EQ(h.find(GetParam().slider)->value, GetParam().expected);
}

// The threshold's ends are the library's own limits in percent: byte 0x0c gives (1200 + 127) / 255
// = 5 and byte 0x3f gives (6300 + 127) / 255 = 25.
INSTANTIATE_TEST_SUITE_P(Power, PowerSliders,
                         ::testing::Values(SliderCase{"ThresholdLow", "low threshold (%)", 0.0F, 5},
                                           SliderCase{"ThresholdHigh", "low threshold (%)", 1.0F, 25},
                                           SliderCase{"IdleLow", "seconds", 0.0F, 60},
                                           SliderCase{"IdleHigh", "seconds", 1.0F, 900}),
                         [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// What each Apply sends and records

struct ApplyCase {
    // The patch turns the state from before the click into the one expected after it, so a case
    // spells out only the field that its button may change.
    std::string name;
    hidsim::MouseConfig mouse;
    std::string slider;
    int value;
    std::string button;
    Report request;
    std::function<void(DeviceState&)> patch;
};

class PowerApply : public PowerPage, public ::testing::WithParamInterface<ApplyCase> {};

TEST_P(PowerApply, SendsAndRecords) {
    const ApplyCase& c = GetParam();
    Harness& h = open(c.mouse, Tab::Power);
    // A copy taken after opening, so it holds the readings, and before the slider moves. If moving
    // the slider alone altered another field of the state, the later comparison would fail.
    DeviceState expected = h.app().device_state;
    ASSERT_TRUE(h.set_slider(c.slider, c.value));
    // Drops the traffic from opening the page, so that sent() holds what the click caused.
    hidsim::clear_traffic();
    ASSERT_TRUE(h.click(c.button));
    // A vector of exactly one report: sending the request twice would fail as well as sending a
    // wrong one.
    EXPECT_EQ(sent(), std::vector<Report>{c.request});
    c.patch(expected);
    EXPECT_EQ(h.app().device_state, expected);
    EXPECT_EQ(h.app().error, std::nullopt);
}

// The request arguments are transaction id, class, command id, data size and data. A threshold of
// 10 % becomes (10 * 255 + 50) / 100 = 26, or 0x1a. Idle seconds travel high byte first: 900 is
// 0x0384 and 300 is 0x012c. In ThresholdHighest the state keeps the 25 % that was chosen, which is
// also what the lowered byte 0x3f reads back as.
INSTANTIATE_TEST_SUITE_P(
    Power, PowerApply,
    ::testing::Values(ApplyCase{"Threshold", wireless(), "low threshold (%)", 10, "Apply threshold",
                                request(0x3f, 0x07, 0x01, 0x01, {0x1a}),
                                [](DeviceState& s) { s.battery->low_threshold_percent = 10; }},
                      // 25 % is byte 64, which the device's range lowers to 0x3f.
                      ApplyCase{"ThresholdHighest", wireless(), "low threshold (%)", 25, "Apply threshold",
                                request(0x3f, 0x07, 0x01, 0x01, {0x3f}),
                                [](DeviceState& s) { s.battery->low_threshold_percent = 25; }},
                      // Without a battery reading there is nothing to record.
                      ApplyCase{"ThresholdWithoutReading", wireless(false, {CHARGING_READ}),
                                "low threshold (%)", 10, "Apply threshold",
                                request(0x3f, 0x07, 0x01, 0x01, {0x1a}), [](DeviceState&) {}},
                      ApplyCase{"Idle", wireless(), "seconds", 900, "Apply idle",
                                request(0xff, 0x07, 0x03, 0x02, {0x03, 0x84}),
                                [](DeviceState& s) { s.idle_seconds = 900; }},
                      // An idle time that could not be read becomes present.
                      ApplyCase{"IdleUnread", wireless(false, {IDLE_READ}), "seconds", 300, "Apply idle",
                                request(0xff, 0x07, 0x03, 0x02, {0x01, 0x2c}),
                                [](DeviceState& s) {
                                    // The patch runs on the copy from before the click, so this
                                    // proves that the idle read really failed and the value was
                                    // absent until Apply.
                                    EXPECT_FALSE(s.idle_seconds.has_value());
                                    s.idle_seconds = 300;
                                }}),
    [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Failures

class PowerFailures : public PowerPage, public ::testing::WithParamInterface<test::FailureCase> {};

TEST_P(PowerFailures, TimeoutKeepsTheDeviceAndUnplugDropsIt) {
    Harness& h = open(wireless(), Tab::Power);
    test::check_failures(h, mouse, GetParam());
}

// Each case pairs a button with the key of the write it sends, the same class and command id as in
// PowerApply: 0x07/0x01 for the threshold and 0x07/0x03 for the idle time.
INSTANTIATE_TEST_SUITE_P(
    Power, PowerFailures,
    ::testing::Values(test::FailureCase{"Threshold", "Apply threshold", hidsim::command_key(0x07, 0x01),
                                        "set threshold"},
                      test::FailureCase{"Idle", "Apply idle", hidsim::command_key(0x07, 0x03), "set idle"}),
    [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// The smallest window

TEST_F(PowerPage, EveryTextCanBeSeenWholeAtTheSmallestSize) {
    Harness& h = open(wireless(true), Tab::Power, test::SMALLEST_WINDOW);
    // Checked first because a page that drew nothing would also have no clipped texts.
    ASSERT_TRUE(h.shows("Apply idle"));
    EXPECT_EQ(test::clipped_texts(h), std::vector<std::string>{});
}

}  // namespace
}  // namespace vexil::gui

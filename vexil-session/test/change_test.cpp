// Changes over simulated mice: the one command each sends, and what a
// success or a failure leaves in the snapshot.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <hidsim/hidsim.hpp>
#include <hidsim/test_mice.hpp>
#include <string>
#include <utility>
#include <vector>
#include <vexil/session.hpp>

namespace vexil::session {
namespace {

// Each test opens a simulated mouse through connect, runs apply_change on the device and snapshot
// it returns, then checks the reports written and the snapshot left. The table-driven test takes
// its expected reports from a direct library call on a separate mouse of the same product, so no
// report bytes are spelled out here. The remaining tests cover a command the mouse does not
// support, an argument refused before sending, and a threshold with no battery reading to patch.
// The simulator's mice and traffic log are shared state, hence the reset around each test.
constexpr std::uint16_t FULL = 0x007c;      // Razer DeathAdder V2 Pro (Wired): every group, zone Logo
constexpr std::uint16_t BASILISK = 0x0064;  // Razer Basilisk: zones Logo and Scroll, no battery

constexpr Zone LOGO{"Logo", 0x04};
// The led_id, 0x01 here, is also the key under which zone_brightness keeps this zone's value.
constexpr Zone SCROLL{"Scroll", 0x01};

class ChangeTest : public ::testing::Test {
protected:
    // connect is called without a selector, so a mouse left over from another test could be the
    // one it opens.
    void SetUp() override { hidsim::reset(); }
    void TearDown() override { hidsim::reset(); }

    // Opens the mouse as both programs do and reads its snapshot; the
    // traffic log then holds only what follows.
    Connection open(hidsim::MouseConfig config) {
        // The handle is kept so that a test can ask for the reports written to this mouse.
        mouse_ = hidsim::add_mouse(std::move(config));
        Result<HidContext> hid = HidContext::create();
        EXPECT_TRUE(hid.has_value());
        // The context lives in the fixture because the returned Connection is used after this
        // function ends. A second call replaces it, so the earlier Connection must be gone by
        // then.
        hid_.emplace(std::move(*hid));
        Result<Connection> connection = connect(*hid_, std::nullopt);
        EXPECT_TRUE(connection.has_value());
        // The connect-time reads are writes too, and would otherwise show up among the reports of
        // the change.
        hidsim::clear_traffic();
        return std::move(*connection);
    }

    hidsim::MouseHandle mouse_ = -1;
    std::optional<HidContext> hid_;
};

struct ChangeCase {
    std::string name;
    std::uint16_t product_id;
    Change change;
    std::string_view label;
    // The library command the change stands for, called directly.
    std::function<Result<void>(Device&)> command;
    // Applied to a copy of the snapshot taken before the change; an empty body means the snapshot
    // must stay as it was.
    std::function<void(DeviceState&)> patch;
};

class EachChange : public ChangeTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(EachChange, SendsExactlyItsLibraryCommandAndPatchesTheSnapshot) {
    const ChangeCase& c = GetParam();
    // What the library command alone writes, on a mouse of its own.
    std::vector<std::vector<std::uint8_t>> direct;
    {
        // The inner scope ends this Connection before the second open replaces the context it came
        // from. The reports are copied out before the reset.
        Connection reference = open(hidsim::sim_mouse(c.product_id));
        ASSERT_TRUE(c.command(reference.device).has_value());
        direct = hidsim::written_reports(mouse_);
        hidsim::reset();
    }
    // The second mouse has the same configuration as the first, so a difference in the reports can
    // only come from going through apply_change.
    Connection connection = open(hidsim::sim_mouse(c.product_id));
    DeviceState expected = connection.state;
    c.patch(expected);

    ASSERT_TRUE(apply_change(connection.device, connection.state, c.change).has_value());

    // Without this, two empty lists would compare equal and the test would pass with nothing sent.
    ASSERT_FALSE(direct.empty());
    EXPECT_EQ(hidsim::written_reports(mouse_), direct);
    EXPECT_EQ(connection.state, expected);
    EXPECT_EQ(change_label(c.change), c.label);
}

INSTANTIATE_TEST_SUITE_P(
    Session, EachChange,
    ::testing::Values(ChangeCase{"Dpi", FULL, SetDpi{{1600, 1200}}, "set DPI",
                                 [](Device& d) { return set_dpi(d, 1600, 1200); },
                                 [](DeviceState& s) {
                                     s.dpi = DpiPair{1600, 1200};
                                 }},
                      ChangeCase{"Stages", FULL, SetDpiStages{2, {{400, 400}, {3200, 3200}}},
                                 "set DPI stages",
                                 [](Device& d) {
                                     const std::vector<DpiPair> stages{{400, 400}, {3200, 3200}};
                                     return set_dpi_stages(d, 2, stages);
                                 },
                                 [](DeviceState& s) {
                                     // The active stage 2 is the second of two, so stages are
                                     // counted from 1.
                                     s.stages = DpiStages{{{400, 400}, {3200, 3200}}, 2};
                                 }},
                      ChangeCase{"Polling", FULL, SetPollingRate{125}, "set polling rate",
                                 [](Device& d) { return set_polling_rate(d, 125); },
                                 [](DeviceState& s) { s.polling_rate_hz = 125; }},
                      ChangeCase{"BrightnessOfTheFirstZone", FULL, SetBrightness{LOGO, 40}, "set brightness",
                                 [](Device& d) { return set_brightness(d, LOGO, 40); },
                                 [](DeviceState& s) { s.brightness = 40; }},
                      // The first zone's value stays; the other zone's is kept beside it.
                      ChangeCase{"BrightnessOfAnotherZoneIsKeptBesideTheFirst", BASILISK,
                                 SetBrightness{SCROLL, 40}, "set brightness",
                                 [](Device& d) { return set_brightness(d, SCROLL, 40); },
                                 [](DeviceState& s) { s.zone_brightness[SCROLL.led_id] = 40; }},
                      ChangeCase{"EffectIsNotKept", BASILISK,
                                 SetEffect{SCROLL, Effect::breath_dual({1, 2, 3}, {4, 5, 6})}, "set effect",
                                 [](Device& d) {
                                     // The write must still reach the mouse, though the patch
                                     // after it is empty and the snapshot stays equal to what
                                     // connect read.
                                     return set_effect(d, SCROLL, Effect::breath_dual({1, 2, 3}, {4, 5, 6}));
                                 },
                                 [](DeviceState&) {}},
                      ChangeCase{"Threshold", FULL, SetLowBatteryThreshold{10}, "set threshold",
                                 [](Device& d) { return set_low_battery_threshold(d, 10); },
                                 [](DeviceState& s) { s.battery->low_threshold_percent = 10; }},
                      ChangeCase{"Idle", FULL, SetIdleTime{900}, "set idle",
                                 [](Device& d) { return set_idle_time(d, 900); },
                                 [](DeviceState& s) { s.idle_seconds = 900; }}),
    [](const auto& info) { return info.param.name; });

TEST_F(ChangeTest, AFailedChangeLeavesTheSnapshotAlone) {
    hidsim::MouseConfig config = hidsim::sim_mouse(FULL);
    // Only the DPI write is unsupported. The DPI read is 0x04, 0x85 and still answers, so the
    // snapshot holds a DPI that a premature patch would overwrite.
    config.unsupported_commands.insert(hidsim::command_key(0x04, 0x05));
    Connection connection = open(std::move(config));
    const DeviceState before = connection.state;

    const Result<void> result = apply_change(connection.device, connection.state, SetDpi{{1600, 1600}});

    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind(), ErrorKind::NotSupported);
    EXPECT_EQ(connection.state, before);
}

// 250 Hz is not one of the rates 125, 500 and 1000. The empty report list shows that it is refused
// before sending, not turned down by the mouse.
TEST_F(ChangeTest, ARefusedArgumentSendsNothing) {
    Connection connection = open(hidsim::sim_mouse(FULL));
    const DeviceState before = connection.state;

    const Result<void> result = apply_change(connection.device, connection.state, SetPollingRate{250});

    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind(), ErrorKind::InvalidArgument);
    EXPECT_TRUE(hidsim::written_reports(mouse_).empty());
    EXPECT_EQ(connection.state, before);
}

TEST_F(ChangeTest, AThresholdWithoutABatteryReadingPatchesNothing) {
    hidsim::MouseConfig config = hidsim::sim_mouse(FULL);
    config.unsupported_commands.insert(hidsim::command_key(0x07, 0x80));  // the level read fails
    Connection connection = open(std::move(config));
    // One failed exchange leaves the whole battery reading empty, which is the precondition of
    // this test.
    ASSERT_FALSE(connection.state.battery.has_value());

    ASSERT_TRUE(apply_change(connection.device, connection.state, SetLowBatteryThreshold{10}).has_value());
    // The write succeeds, but a battery status made only to hold the threshold would carry a
    // charge level nobody read.
    EXPECT_FALSE(connection.state.battery.has_value());
}

}  // namespace
}  // namespace vexil::session

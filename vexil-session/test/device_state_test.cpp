// The connect-time read over simulated mice: order, conditions, fallbacks.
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

using Command = std::pair<std::uint8_t, std::uint8_t>;  // class, id

// A simulated mouse is plugged in, opened and read once with read_device_state; the tests then
// compare the commands found in the traffic log, the returned state, or both. The order tests show
// that the model's record decides which commands are sent. The fallback tests inject one fault or
// odd value and expect a healthy state with just the affected field changed. The log is cleared
// between opening and reading, so commands_sent must be called after the read and before the next
// reset.
constexpr Command SERIAL{0x00, 0x82};
constexpr Command FIRMWARE{0x00, 0x81};
constexpr Command DPI{0x04, 0x85};
constexpr Command POLLING{0x00, 0x85};
constexpr Command BRIGHTNESS{0x0f, 0x84};
constexpr Command STAGES{0x04, 0x86};
// Level, charging and threshold together make up one battery reading, asked for in this order; if
// one of them fails, the battery field stays empty.
constexpr Command LEVEL{0x07, 0x80};
constexpr Command CHARGING{0x07, 0x84};
constexpr Command THRESHOLD{0x07, 0x81};
constexpr Command IDLE{0x07, 0x83};

constexpr std::uint16_t FULL = 0x007c;    // Razer DeathAdder V2 Pro (Wired): every group
constexpr std::uint16_t OROCHI = 0x0013;  // Razer Orochi 2011: no group at all

// Commands written to the bus (attempted too: a write to a vanished mouse
// still reaches the log).
std::vector<Command> commands_sent() {
    std::vector<Command> sent;
    for (const hidsim::Traffic& t : hidsim::traffic()) {
        // The class sits at index 7 and the id at index 8, so a write needs at least nine bytes
        // before both can be read.
        if (t.kind == hidsim::Traffic::Kind::Write && t.bytes.size() > 8) {
            sent.emplace_back(t.bytes[7], t.bytes[8]);
        }
    }
    return sent;
}

class DeviceStateTest : public ::testing::Test {
protected:
    void SetUp() override { hidsim::reset(); }
    void TearDown() override { hidsim::reset(); }

    // Plugs in the mouse, opens it as the application would and reads it;
    // `after_open` runs between the two.
    DeviceState read(hidsim::MouseConfig config,
                     const std::function<void(hidsim::MouseHandle)>& after_open = nullptr) {
        const hidsim::MouseHandle mouse = hidsim::add_mouse(std::move(config));
        Result<HidContext> hid = HidContext::create();
        // The fatal ASSERT macros return without a value and cannot be used in a function that
        // returns a state. A failure is therefore recorded here and an empty state handed back.
        EXPECT_TRUE(hid.has_value());
        if (!hid) {
            return {};
        }
        // The mouse was added just above, so the list is brought up to date before a device is
        // looked up in it.
        hid->refresh_device_list();
        Result<Device> device = open_first_supported(*hid);
        EXPECT_TRUE(device.has_value());
        if (!device) {
            return {};
        }
        // Running the hook after the open lets a test unplug the mouse so that the reads fail and
        // not the open. The default null function tests false and is skipped.
        if (after_open) {
            after_open(mouse);
        }
        // Whatever opening the device put in the log is dropped, leaving the commands of the
        // snapshot alone.
        hidsim::clear_traffic();
        return read_device_state(*device);
    }
};

struct OrderCase {
    std::string name;
    std::uint16_t product_id;
    std::vector<Command> expected;
};

class ReadOrder : public DeviceStateTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(ReadOrder, FollowsTheRecordsGroups) {
    (void)read(hidsim::sim_mouse(GetParam().product_id));
    EXPECT_EQ(commands_sent(), GetParam().expected);
}

// Serial and firmware are read for each model, and the rest depends on its groups. A record
// without polling and lighting, for example, drops POLLING and BRIGHTNESS from the full ten
// commands and leaves eight, in unchanged order.
INSTANTIATE_TEST_SUITE_P(
    DeviceState, ReadOrder,
    ::testing::Values(
        OrderCase{"EveryGroup",
                  FULL,
                  {SERIAL, FIRMWARE, DPI, POLLING, BRIGHTNESS, STAGES, LEVEL, CHARGING, THRESHOLD, IDLE}},
        OrderCase{"NoGroup", OROCHI, {SERIAL, FIRMWARE}},
        // Razer Abyssus 1800: polling only.
        OrderCase{"PollingOnly", 0x0020, {SERIAL, FIRMWARE, POLLING}},
        // Razer DeathAdder V4 Pro (Wired): no polling, no lighting.
        OrderCase{
            "NoPollingNoLighting", 0x00be, {SERIAL, FIRMWARE, DPI, STAGES, LEVEL, CHARGING, THRESHOLD, IDLE}},
        // Razer Basilisk: one stage at most still reads the stages.
        OrderCase{"SingleStage", 0x0064, {SERIAL, FIRMWARE, DPI, POLLING, BRIGHTNESS, STAGES}}),
    [](const auto& info) { return info.param.name; });

TEST_F(DeviceStateTest, ReadsEveryValueOfAHealthyMouse) {
    hidsim::MouseConfig config = hidsim::sim_mouse(FULL);
    // The two axes differ, from each other and from the simulated mouse's usual 800 by 800, so
    // swapped axes or a default value would show.
    config.state.dpi_x = 1600;
    config.state.dpi_y = 1200;
    config.state.polling_code = 0x02;
    // Brightness is kept on the mouse's own scale: 77 goes in and 77 comes out, with no conversion
    // to percent.
    config.state.brightness[0x04] = 77;  // the "Logo" zone
    // The level is converted to percent: 0x80 is 128, and 128 of 255 is about 50.2, which gives
    // the 50 expected below.
    config.state.battery_level = 0x80;
    config.state.charging = true;
    config.state.idle_seconds = 420;
    const DeviceState state = read(config);
    EXPECT_EQ(state.name, "Razer DeathAdder V2 Pro (Wired)");
    EXPECT_EQ(state.serial, "PM2012H0000001");
    EXPECT_EQ(state.firmware, (FirmwareVersion{1, 2}));
    EXPECT_EQ(state.dpi, (DpiPair{1600, 1200}));
    EXPECT_EQ(state.polling_rate_hz, 500);
    EXPECT_EQ(state.brightness, 77);
    // This has to be fatal, since the next lines dereference the stages.
    ASSERT_TRUE(state.stages.has_value());
    EXPECT_EQ(state.stages->stages, (std::vector<DpiPair>{{400, 400}, {800, 800}, {1600, 1600}}));
    EXPECT_EQ(state.stages->active, 2);
    EXPECT_EQ(state.battery,
              (BatteryStatus{.charging = true, .level_percent = 50, .low_threshold_percent = 15}));
    EXPECT_EQ(state.idle_seconds, std::optional<std::uint16_t>{420});
}

// What a failed or odd read leaves; everything not named keeps the healthy
// mouse's value, so the sequence went on after the failure.
struct FallbackCase {
    std::string name;
    std::function<void(hidsim::MouseConfig&)> setup;
    std::function<void(DeviceState&)> expected_change;  // applied to the healthy state
};

// These are the values sim_mouse gives the FULL model, so a change to the simulator's defaults has
// to be repeated here. The fields not set, such as read_timeout, must come back empty.
DeviceState healthy_state() {
    DeviceState state;
    state.name = "Razer DeathAdder V2 Pro (Wired)";
    state.serial = "PM2012H0000001";
    state.firmware = FirmwareVersion{1, 2};
    state.dpi = {800, 800};
    state.polling_rate_hz = 1000;
    state.brightness = 255;
    state.stages = DpiStages{{{400, 400}, {800, 800}, {1600, 1600}}, 2};
    state.battery = BatteryStatus{.charging = false, .level_percent = 100, .low_threshold_percent = 15};
    state.idle_seconds = 300;
    return state;
}

// Makes the mouse answer with the given status byte and leaves the other faults at their defaults.
// The cases use 0x04 for a timeout reported by the mouse and 0x03 for a failure.
hidsim::Faults status(std::uint8_t code) {
    hidsim::Faults faults;
    faults.status = code;
    return faults;
}

class Fallback : public DeviceStateTest, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(Fallback, LeavesTheValueEmptyAndGoesOn) {
    hidsim::MouseConfig config = hidsim::sim_mouse(FULL);
    GetParam().setup(config);
    DeviceState expected = healthy_state();
    GetParam().expected_change(expected);
    // The whole state is compared, so a fault that spills over into another field, or stops the
    // later reads, fails the case as well.
    EXPECT_EQ(read(config), expected);
}

// A reply can be refused although the mouse answered: polling code 0x04 maps to no known rate, a
// stages reply carrying id 0x85 does not match request 0x86, and an idle reply cut to 64 bytes is
// too short. A failed charging read clears the level and threshold along with it.
INSTANTIATE_TEST_SUITE_P(
    DeviceState, Fallback,
    ::testing::Values(
        FallbackCase{"SerialTimesOut",
                     [](auto& c) { c.command_faults[hidsim::command_key(0x00, 0x82)] = status(0x04); },
                     [](auto& s) { s.serial.reset(); }},
        FallbackCase{"FirmwareFails",
                     [](auto& c) { c.command_faults[hidsim::command_key(0x00, 0x81)] = status(0x03); },
                     [](auto& s) { s.firmware.reset(); }},
        FallbackCase{"FirmwareOneFive",
                     [](auto& c) {
                         c.state.firmware_major = 1;
                         c.state.firmware_minor = 5;
                     },
                     [](auto& s) {
                         s.firmware = FirmwareVersion{1, 5};
                     }},
        FallbackCase{"FirmwareTenZero",
                     [](auto& c) {
                         c.state.firmware_major = 10;
                         c.state.firmware_minor = 0;
                     },
                     [](auto& s) {
                         // Major and minor stay separate numbers, so 10 and 0 give {10, 0} with
                         // the zero kept.
                         s.firmware = FirmwareVersion{10, 0};
                     }},
        FallbackCase{"UnknownPollingCode", [](auto& c) { c.state.polling_code = 0x04; },
                     [](auto& s) { s.polling_rate_hz.reset(); }},
        FallbackCase{"DpiUnsupportedByTheMouse",
                     [](auto& c) { c.unsupported_commands.insert(hidsim::command_key(0x04, 0x85)); },
                     [](auto& s) { s.dpi.reset(); }},
        FallbackCase{"ChargingReadFails",
                     [](auto& c) { c.command_faults[hidsim::command_key(0x07, 0x84)] = status(0x03); },
                     [](auto& s) { s.battery.reset(); }},
        FallbackCase{"StagesReplyMismatch",
                     [](auto& c) { c.command_faults[hidsim::command_key(0x04, 0x86)].reply_id = 0x85; },
                     [](auto& s) { s.stages.reset(); }},
        FallbackCase{"IdleShortRead",
                     [](auto& c) { c.command_faults[hidsim::command_key(0x07, 0x83)].read_length = 64; },
                     [](auto& s) { s.idle_seconds.reset(); }}),
    [](const auto& info) { return info.param.name; });

TEST_F(DeviceStateTest, AMouseVanishingMidSequenceStillGetsEveryReadTried) {
    // Serial, firmware and DPI answer; then the mouse is gone.
    const DeviceState state = read(hidsim::vanishing_mouse(FULL, 3));
    // The fields left unset must be empty, read_timeout among them: a vanished mouse is a failed
    // read and not a passed deadline.
    DeviceState expected;
    expected.name = "Razer DeathAdder V2 Pro (Wired)";
    expected.serial = "PM2012H0000001";
    expected.firmware = FirmwareVersion{1, 2};
    expected.dpi = {800, 800};
    EXPECT_EQ(state, expected);
    // Three answered and five failed commands make eight of the usual ten; CHARGING and THRESHOLD
    // are missing because LEVEL failed before them.
    EXPECT_EQ(commands_sent(),
              (std::vector<Command>{SERIAL, FIRMWARE, DPI, POLLING, BRIGHTNESS, STAGES, LEVEL, IDLE}))
        << "each failing read is still attempted; the battery read stops at its first failing exchange";
}

TEST_F(DeviceStateTest, AMouseWithoutAnyGroupGetsOnlyItsIdentityRead) {
    DeviceState expected;
    expected.name = "Razer Orochi 2011";
    expected.serial = "PM2012H0000001";
    expected.firmware = FirmwareVersion{1, 2};
    EXPECT_EQ(read(hidsim::sim_mouse(OROCHI)), expected);
}

TEST_F(DeviceStateTest, IdentityFallbacksWhenTheMouseIsGoneFromTheStart) {
    // The mouse is unplugged once it is open, so even the first read fails.
    const DeviceState state = read(hidsim::sim_mouse(OROCHI), hidsim::unplug);
    EXPECT_EQ(state.serial, std::nullopt);
    EXPECT_EQ(state.firmware, std::nullopt);
    // The failed serial read does not keep the firmware from being asked for.
    EXPECT_EQ(commands_sent(), (std::vector<Command>{SERIAL, FIRMWARE}));
}

}  // namespace
}  // namespace vexil::session

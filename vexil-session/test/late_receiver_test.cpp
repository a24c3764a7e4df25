// The connect-time snapshot of a wireless Lancehead whose receiver answers
// late: every value arrives right, and each request is written only once.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "hidsim/hidsim.hpp"
#include "vexil/session.hpp"

namespace vexil::session {
namespace {

using namespace std::chrono_literals;
using Late = hidsim::Receiver::Late;

struct ReceiverCase {
    const char* name;
    std::uint16_t product_id;
    std::chrono::milliseconds delay;
    Late late;
    // Reads per exchange at most: a read comes 800 us after the write, then
    // 1, 2, 4, 8 and 16 ms after the one before; the first at or past 31 ms
    // (the sixth) finds the answer.
    std::size_t most_reads_per_exchange;
};

const ReceiverCase CASES[] = {
    {"LanceheadWired", 0x0059, 0ms, Late::Busy, 1},
    {"LanceheadWirelessBusy", 0x005a, 31ms, Late::Busy, 6},
    {"LanceheadWirelessStale", 0x005a, 31ms, Late::Stale, 6},
    {"Lancehead2018ReceiverBusy", 0x006f, 31ms, Late::Busy, 6},
    {"Lancehead2018ReceiverStale", 0x006f, 31ms, Late::Stale, 6},
};

void PrintTo(const ReceiverCase& c, std::ostream* os) { *os << c.name; }

// Settings none of which is a default of the mouse or of the snapshot.
hidsim::MouseConfig lancehead(const ReceiverCase& c) {
    hidsim::MouseConfig config;
    config.product_id = c.product_id;
    config.receiver.delay = c.delay;
    config.receiver.late = c.late;
    hidsim::MouseState& s = config.state;
    s.serial = "LH2018RX0000042";
    s.firmware_major = 3;
    s.firmware_minor = 7;
    s.dpi_x = 1600;
    s.dpi_y = 800;
    s.polling_code = 0x02;      // 500 Hz
    s.brightness[0x04] = 0x80;  // the Logo zone, first of the record's
    s.stages = {{400, 400}, {1800, 1800}, {3200, 1600}};
    s.active_stage = 2;
    s.battery_level = 0x80;  // 50 %
    s.charging = true;
    s.low_threshold = 0x26;  // 15 %
    s.idle_seconds = 600;
    return config;
}

// The snapshot's requests in its order, as (class, id).
const std::vector<std::uint16_t> SNAPSHOT_COMMANDS = {
    hidsim::command_key(0x00, 0x82), hidsim::command_key(0x00, 0x81), hidsim::command_key(0x04, 0x85),
    hidsim::command_key(0x00, 0x85), hidsim::command_key(0x0f, 0x84), hidsim::command_key(0x04, 0x86),
    hidsim::command_key(0x07, 0x80), hidsim::command_key(0x07, 0x84), hidsim::command_key(0x07, 0x81),
    hidsim::command_key(0x07, 0x83),
};

class LateReceiverSnapshot : public testing::TestWithParam<ReceiverCase> {
protected:
    void SetUp() override { hidsim::reset(); }
    void TearDown() override { hidsim::reset(); }
};

TEST_P(LateReceiverSnapshot, ReadsEveryValue) {
    const ReceiverCase& c = GetParam();
    hidsim::add_mouse(lancehead(c));
    auto hid = HidContext::create();
    ASSERT_TRUE(hid.has_value()) << hid.error().message();

    const auto connection = connect(*hid, DeviceSelector{RAZER_VENDOR_ID, c.product_id});
    ASSERT_TRUE(connection.has_value()) << connection.error().message();

    DeviceState expected;
    expected.name = std::string(connection->device.device_spec().name);
    expected.serial = "LH2018RX0000042";
    expected.firmware = FirmwareVersion{3, 7};
    expected.dpi = DpiPair{1600, 800};
    expected.polling_rate_hz = 500;
    expected.brightness = 0x80;
    expected.stages = DpiStages{{{400, 400}, {1800, 1800}, {3200, 1600}}, 2};
    expected.battery = BatteryStatus{.charging = true, .level_percent = 50, .low_threshold_percent = 15};
    expected.idle_seconds = 600;
    EXPECT_EQ(connection->state, expected);

    // Each request once, in the snapshot's order: late replies were read
    // again, never asked for again.
    std::vector<std::uint16_t> written;
    for (const auto& report : hidsim::written_reports())
        written.push_back(hidsim::command_key(report[7], report[8]));
    EXPECT_EQ(written, SNAPSHOT_COMMANDS);
    const auto reads = static_cast<std::size_t>(
        std::ranges::count(hidsim::traffic(), hidsim::Traffic::Kind::Read, &hidsim::Traffic::kind));
    EXPECT_GE(reads, SNAPSHOT_COMMANDS.size());
    EXPECT_LE(reads, SNAPSHOT_COMMANDS.size() * c.most_reads_per_exchange);
}

INSTANTIATE_TEST_SUITE_P(Receivers, LateReceiverSnapshot, testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// A receiver that stays busy past the transport's deadline: the read that
// timed out ends the snapshot, since each later read would wait as long.
TEST_F(LateReceiverSnapshot, ATimedOutReadEndsTheSnapshot) {
    hidsim::add_mouse(lancehead({"Silent", 0x006f, 2000ms, Late::Busy, 0}));
    auto hid = HidContext::create();
    ASSERT_TRUE(hid.has_value()) << hid.error().message();

    const auto connection = connect(*hid, DeviceSelector{RAZER_VENDOR_ID, 0x006f});
    ASSERT_TRUE(connection.has_value()) << connection.error().message();

    DeviceState expected;
    expected.name = std::string(connection->device.device_spec().name);
    expected.read_timeout = DeviceError::deadline_passed();
    EXPECT_EQ(connection->state, expected) << "no value may be made up from a busy reply";
    ASSERT_EQ(hidsim::written_reports().size(), 1U) << "only the serial was asked for";
    EXPECT_EQ(hidsim::command_key(hidsim::written_reports()[0][7], hidsim::written_reports()[0][8]),
              SNAPSHOT_COMMANDS.front());
}

// A mouse reporting a timeout itself (status 0x04) answered at once: the
// snapshot goes on.
TEST_F(LateReceiverSnapshot, ATimeoutTheMouseReportsDoesNotEndIt) {
    hidsim::MouseConfig config = lancehead({"Wired", 0x0059, 0ms, Late::Busy, 1});
    config.command_faults[hidsim::command_key(0x00, 0x82)].status = 0x04;
    hidsim::add_mouse(config);
    auto hid = HidContext::create();
    ASSERT_TRUE(hid.has_value());
    const auto connection = connect(*hid, std::nullopt);
    ASSERT_TRUE(connection.has_value());
    EXPECT_EQ(connection->state.serial, std::nullopt);
    EXPECT_EQ(connection->state.read_timeout, std::nullopt);
    EXPECT_EQ(connection->state.idle_seconds, 600);
    EXPECT_EQ(hidsim::written_reports().size(), SNAPSHOT_COMMANDS.size());
}

}  // namespace
}  // namespace vexil::session

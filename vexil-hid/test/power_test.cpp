// Battery, threshold, idle time, firmware and serial against a simulated mouse.
#include <gtest/gtest.h>

#include <string>

#include "command_fixture.hpp"
#include "vexil/hid.hpp"

namespace vexil_test {
namespace {

using vexil::BatteryStatus;
using vexil::DeviceError;

// Battery and idle use different transaction ids here, so a request built with the other group's
// id fails the byte comparison. The battery rows expect 0x1f in their frames and the idle row
// 0xff.
constexpr std::uint16_t LANCEHEAD_2018_RX = 0x006f;     // 0x3f; idle 0xff, battery 0x1f
constexpr std::uint16_t DEATHADDER_V2_PRO_WL = 0x007d;  // battery 0x3f, idle 0xff
// Firmware and serial do not depend on a capability group: the table expects both reads to go out
// for this model, under 0xff.
constexpr std::uint16_t OROCHI_2011 = 0x0013;           // no group at all; 0xff
// The two ids tell the requests apart: firmware must carry 0x1f and serial 0x08.
constexpr std::uint16_t NAGA_X = 0x0096;                // 0x1f; serial 0x08
// Stands in the refusal table for a model without either group, so its battery and idle calls must
// fail with NOT_SUPPORTED.
constexpr std::uint16_t BASILISK_V2 = 0x0085;           // no battery, no idle

// An idle range wider than the device's 60..900 seconds, to see the clamp.
constexpr vexil::DeviceSpec WIDE_IDLE{
    .name = "Wide idle test mouse",
    .vendor_id = vexil::RAZER_VENDOR_ID,
    .product_id = 0x7702,
    .interface = 0,
    .dpi = std::nullopt,
    .idle = vexil::IdleCaps{.min_seconds = 30, .max_seconds = 1000, .transaction_id = 0x1f},
    .polling = std::nullopt,
    .lighting = std::nullopt,
    .battery = std::nullopt,
    .firmware_transaction_id = 0x1f,
    .serial_transaction_id = 0x1f,
};

// The lambda copies percent because it runs long after this function has returned. The wire byte
// is percent * 255 / 100, rounded and then held within 0x0c..0x3f: 10 gives 25.5 and is sent as 26
// (0x1a), 4 gives 10 and is raised to 0x0c, and 25 gives 64 and is lowered to 0x3f.
Operation set_threshold(std::uint8_t percent) {
    return [=](vexil::Device& d) { return outcome(vexil::set_low_battery_threshold(d, percent)); };
}
// Seconds travel as two bytes, high byte first: 301 is 0x012d and is sent as 01 2d. The range of
// the spec is checked before the device's 60..900 clamp, so the clamp shows only with WIDE_IDLE,
// where 30 is accepted and goes out as 60 (00 3c) and 1000 as 900 (03 84).
Operation set_idle(std::uint16_t seconds) {
    return [=](vexil::Device& d) { return outcome(vexil::set_idle_time(d, seconds)); };
}
// outcome reduces results of different types to one comparable form, which for a failure is the
// error's message. That lets getters and setters share the Operation type and stand in the same
// tables.
const Operation get_battery = [](vexil::Device& d) { return outcome(vexil::get_battery(d)); };
const Operation get_charge = [](vexil::Device& d) { return outcome(vexil::get_battery_charge(d)); };
const Operation get_idle = [](vexil::Device& d) { return outcome(vexil::get_idle_time(d)); };
const Operation get_firmware = [](vexil::Device& d) { return outcome(vexil::get_firmware_version(d)); };
const Operation get_serial = [](vexil::Device& d) { return outcome(vexil::get_serial(d)); };

// ---------------------------------------------------------------------------
// Request bytes

class PowerRequests : public RequestBytes {};
// The empty subclass gives this table a suite of its own, since gtest instantiates parameters per
// fixture class. The comparison itself is in the inherited check().
TEST_P(PowerRequests, SendsExactlyTheseReports) { check(); }

// The arguments of frame are transaction id, data size, class, command id, argument bytes and
// checksum. The checksum is the XOR of size, class, command and arguments: 02 ^ 07 ^ 80 = 85 for
// the battery level. The transaction id is left out of it, so both firmware rows end in 0x83
// although one uses 0xff and the other 0x1f. Rows that pass &WIDE_IDLE give 0 as the product id
// and use that spec instead.
INSTANTIATE_TEST_SUITE_P(
    Table, PowerRequests,
    ::testing::Values(
        RequestCase{"GetBatteryIsThreeReadsOnBatteryTransactionId",
                    LANCEHEAD_2018_RX,
                    get_battery,
                    {frame(0x1f, 0x02, 0x07, 0x80, {}, 0x85), frame(0x1f, 0x02, 0x07, 0x84, {}, 0x81),
                     frame(0x1f, 0x01, 0x07, 0x81, {}, 0x87)}},
        RequestCase{"GetBatteryChargeIsLevelThenCharging",
                    LANCEHEAD_2018_RX,
                    get_charge,
                    {frame(0x1f, 0x02, 0x07, 0x80, {}, 0x85), frame(0x1f, 0x02, 0x07, 0x84, {}, 0x81)}},
        RequestCase{"Threshold0RaisedTo0c",
                    DEATHADDER_V2_PRO_WL,
                    set_threshold(0),
                    {frame(0x3f, 0x01, 0x07, 0x01, {0x0c}, 0x0b)}},
        RequestCase{"Threshold4RaisedTo0c",
                    DEATHADDER_V2_PRO_WL,
                    set_threshold(4),
                    {frame(0x3f, 0x01, 0x07, 0x01, {0x0c}, 0x0b)}},
        RequestCase{"Threshold5",
                    DEATHADDER_V2_PRO_WL,
                    set_threshold(5),
                    {frame(0x3f, 0x01, 0x07, 0x01, {0x0d}, 0x0a)}},
        RequestCase{"Threshold10",
                    DEATHADDER_V2_PRO_WL,
                    set_threshold(10),
                    {frame(0x3f, 0x01, 0x07, 0x01, {0x1a}, 0x1d)}},
        RequestCase{"Threshold24",
                    DEATHADDER_V2_PRO_WL,
                    set_threshold(24),
                    {frame(0x3f, 0x01, 0x07, 0x01, {0x3d}, 0x3a)}},
        RequestCase{"Threshold25LoweredTo3f",
                    DEATHADDER_V2_PRO_WL,
                    set_threshold(25),
                    {frame(0x3f, 0x01, 0x07, 0x01, {0x3f}, 0x38)}},
        RequestCase{"Threshold100LoweredTo3f",
                    DEATHADDER_V2_PRO_WL,
                    set_threshold(100),
                    {frame(0x3f, 0x01, 0x07, 0x01, {0x3f}, 0x38)}},
        RequestCase{"GetIdleUsesIdleTransactionId",
                    LANCEHEAD_2018_RX,
                    get_idle,
                    {frame(0xff, 0x02, 0x07, 0x83, {}, 0x86)}},
        RequestCase{
            "Idle60", LANCEHEAD_2018_RX, set_idle(60), {frame(0xff, 0x02, 0x07, 0x03, {0x00, 0x3c}, 0x3a)}},
        RequestCase{
            "Idle900", LANCEHEAD_2018_RX, set_idle(900), {frame(0xff, 0x02, 0x07, 0x03, {0x03, 0x84}, 0x81)}},
        RequestCase{
            "Idle301", LANCEHEAD_2018_RX, set_idle(301), {frame(0xff, 0x02, 0x07, 0x03, {0x01, 0x2d}, 0x2a)}},
        RequestCase{"IdleRaisedTo60",
                    0,
                    set_idle(30),
                    {frame(0x1f, 0x02, 0x07, 0x03, {0x00, 0x3c}, 0x3a)},
                    &WIDE_IDLE},
        RequestCase{"IdleLoweredTo900",
                    0,
                    set_idle(1000),
                    {frame(0x1f, 0x02, 0x07, 0x03, {0x03, 0x84}, 0x81)},
                    &WIDE_IDLE},
        RequestCase{
            "FirmwareWithoutAnyGroup", OROCHI_2011, get_firmware, {frame(0xff, 0x02, 0x00, 0x81, {}, 0x83)}},
        RequestCase{"Firmware", NAGA_X, get_firmware, {frame(0x1f, 0x02, 0x00, 0x81, {}, 0x83)}},
        RequestCase{
            "SerialUsesSerialTransactionId", NAGA_X, get_serial, {frame(0x08, 0x16, 0x00, 0x82, {}, 0x94)}},
        RequestCase{
            "SerialWithoutAnyGroup", OROCHI_2011, get_serial, {frame(0xff, 0x16, 0x00, 0x82, {}, 0x94)}}),
    case_name<RequestCase>);

// ---------------------------------------------------------------------------
// Refusals before any I/O

class PowerRefusals : public RefusedBeforeIo {};
TEST_P(PowerRefusals, FailsWithoutWriting) { check(); }

// Expected when the model's record lacks the group, whatever the argument is.
const DeviceError NOT_SUPPORTED = DeviceError::not_supported();
// The reason is part of the expected error, so a threshold refusal cannot pass for an idle refusal
// although both are invalid arguments.
const DeviceError THRESHOLD = DeviceError::invalid_argument(vexil::reason::THRESHOLD_OUT_OF_RANGE);
const DeviceError IDLE = DeviceError::invalid_argument(vexil::reason::IDLE_OUT_OF_RANGE);

// Two rules are pinned here. Support is checked before the range, so a threshold of 101 on a model
// without a battery gives NOT_SUPPORTED and not THRESHOLD. The range ends are exact: 59 and 901
// seconds are refused while the request table sends 60 and 900, and 101 percent is refused while
// 100 is sent. 255 and 65535 are the largest values the argument types hold.
INSTANTIATE_TEST_SUITE_P(
    Table, PowerRefusals,
    ::testing::Values(RefusalCase{"BatteryWithoutBattery", BASILISK_V2, get_battery, NOT_SUPPORTED},
                      RefusalCase{"ChargeWithoutBattery", BASILISK_V2, get_charge, NOT_SUPPORTED},
                      RefusalCase{"ThresholdWithoutBattery", BASILISK_V2, set_threshold(10), NOT_SUPPORTED},
                      RefusalCase{"ThresholdWithoutBatteryBeforeRange", BASILISK_V2, set_threshold(101),
                                  NOT_SUPPORTED},
                      RefusalCase{"GetIdleWithoutIdle", BASILISK_V2, get_idle, NOT_SUPPORTED},
                      RefusalCase{"SetIdleWithoutIdleBeforeRange", BASILISK_V2, set_idle(0), NOT_SUPPORTED},
                      RefusalCase{"Threshold101", DEATHADDER_V2_PRO_WL, set_threshold(101), THRESHOLD},
                      RefusalCase{"Threshold255", DEATHADDER_V2_PRO_WL, set_threshold(255), THRESHOLD},
                      RefusalCase{"Idle59", DEATHADDER_V2_PRO_WL, set_idle(59), IDLE},
                      RefusalCase{"Idle901", DEATHADDER_V2_PRO_WL, set_idle(901), IDLE},
                      RefusalCase{"Idle0", DEATHADDER_V2_PRO_WL, set_idle(0), IDLE},
                      RefusalCase{"Idle65535", DEATHADDER_V2_PRO_WL, set_idle(65535), IDLE}),
    case_name<RefusalCase>);

// ---------------------------------------------------------------------------
// Exchange errors pass through

class PowerExchangeErrors : public ExchangeErrors {};
TEST_P(PowerExchangeErrors, ReturnsTheExchangeError) { check(); }

// Combine crosses the seven operations with the list of faults, so a new operation needs just one
// row to meet them all. The model has to support each operation and the arguments (10 percent, 300
// seconds) have to be in range, or the call would be refused before the exchange that is meant to
// fail.
INSTANTIATE_TEST_SUITE_P(
    Table, PowerExchangeErrors,
    ::testing::Combine(::testing::Values(NamedOperation{"GetBattery", DEATHADDER_V2_PRO_WL, get_battery},
                                         NamedOperation{"GetBatteryCharge", DEATHADDER_V2_PRO_WL, get_charge},
                                         NamedOperation{"SetThreshold", DEATHADDER_V2_PRO_WL,
                                                        set_threshold(10)},
                                         NamedOperation{"GetIdle", DEATHADDER_V2_PRO_WL, get_idle},
                                         NamedOperation{"SetIdle", DEATHADDER_V2_PRO_WL, set_idle(300)},
                                         NamedOperation{"GetFirmware", DEATHADDER_V2_PRO_WL, get_firmware},
                                         NamedOperation{"GetSerial", DEATHADDER_V2_PRO_WL, get_serial}),
                       ::testing::ValuesIn(exchange_faults())),
    fault_case_name);

// ---------------------------------------------------------------------------
// Reply decoding

class PowerReplies : public CommandTest {};

// Level at arg 1 of 0x80, charging at arg 1 of 0x84, threshold at arg 0 of
// 0x81; the neighbouring bytes carry values the decoder must not pick up.
TEST_F(PowerReplies, BatteryDecodesAllThreeReplies) {
    struct Case {
        const char* name;
        Bytes level;
        Bytes charging;
        Bytes threshold;
        // The order is charging, level, threshold, with both numbers in percent. BatteryCharge in
        // the next test puts the level first.
        BatteryStatus expected;
    };
    // Level and threshold are decoded as byte * 100 / 255, rounded to nearest: 0x02 is 0.78 and
    // reads 1, 0x01 is 0.39 and reads 0, 0x26 is 14.9 and reads 15. Charging is true for any
    // non-zero byte, hence 0x01, 0x80 and 0xff. The last row closes the circle with
    // set_threshold(10), which sends 0x1a: 26 * 100 / 255 reads back as 10. Reading does not
    // clamp, so 0x7f and 0x03 decode although they lie outside the range that is sent.
    const Case cases[] = {
        {"FullNotCharging", {0xee, 0xff}, {0xee, 0x00}, {0x26, 0xee}, {false, 100, 15}},
        {"HalfCharging", {0x00, 0x80}, {0x00, 0x01}, {0x0c}, {true, 50, 5}},
        {"RoundsUp", {0x00, 0x02}, {0x00, 0x80}, {0x7f}, {true, 1, 50}},
        {"RoundsDown", {0x00, 0x01}, {0x00, 0xff}, {0x03}, {true, 0, 1}},
        {"EmptyAtTwentyFivePercent", {0x00, 0x00}, {0x01, 0x00}, {0x3f}, {false, 0, 25}},
        {"ThresholdTenPercentReadsBack", {0x00, 0x1a}, {0x00, 0x00}, {0x1a}, {false, 10, 10}},
    };
    auto device = open_catalogued(DEATHADDER_V2_PRO_WL);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reply_with(0x07, 0x80, c.level);
        reply_with(0x07, 0x84, c.charging);
        reply_with(0x07, 0x81, c.threshold);
        auto battery = vexil::get_battery(device);
        // A failed result holds no value to dereference, so the test has to stop here. This ends
        // the remaining cases too, and the trace names the one that failed.
        ASSERT_TRUE(battery) << battery.error().message();
        EXPECT_EQ(*battery, c.expected);
    }
}

// get_battery_charge decodes the same two replies as get_battery, and
// never asks for the threshold.
TEST_F(PowerReplies, ChargeDecodesLevelAndCharging) {
    struct Case {
        const char* name;
        Bytes level;
        Bytes charging;
        vexil::BatteryCharge expected;
    };
    const Case cases[] = {
        {"FullNotCharging", {0xee, 0xff}, {0xee, 0x00}, {100, false}},
        {"HalfCharging", {0x00, 0x80}, {0x00, 0x01}, {50, true}},
        {"RoundsUp", {0x00, 0x02}, {0x00, 0x80}, {1, true}},
        {"Empty", {0x00, 0x00}, {0x01, 0x00}, {0, false}},
    };
    auto device = open_catalogued(DEATHADDER_V2_PRO_WL);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reply_with(0x07, 0x80, c.level);
        reply_with(0x07, 0x84, c.charging);
        // Drops the traffic of opening the device and of earlier rounds, so the count below
        // belongs to this one call.
        hidsim::clear_traffic();
        auto charge = vexil::get_battery_charge(device);
        ASSERT_TRUE(charge) << charge.error().message();
        EXPECT_EQ(*charge, c.expected);
        EXPECT_EQ(write_attempts(), 2U);
    }
}

// The first failing exchange ends the read: no partial result and no
// further request, even when the level was already read.
TEST_F(PowerReplies, BatteryStopsAtTheFirstFailingRequest) {
    struct Case {
        const char* name;
        Operation operation;
        std::uint8_t failing_command_id;
        // Requests written up to and including the failing one. Level, charging and threshold go
        // out in that order, so a fault on 0x84 leaves 2 and a fault on 0x81 leaves 3. It also
        // shows that a failed status is not retried.
        std::size_t writes;
    };
    const Case cases[] = {
        {"Level", get_battery, 0x80, 1},
        {"ChargingAfterLevelWasRead", get_battery, 0x84, 2},
        {"Threshold", get_battery, 0x81, 3},
        {"ChargeLevel", get_charge, 0x80, 1},
        {"ChargeChargingAfterLevelWasRead", get_charge, 0x84, 2},
    };
    auto device = open_catalogued(DEATHADDER_V2_PRO_WL);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fault left from the round before would hit first: with 0x80 still failing, the 0x84
        // case would stop after one write instead of two.
        mouse().command_faults.clear();
        mouse().command_faults[hidsim::command_key(0x07, c.failing_command_id)].status = 0x03;
        hidsim::clear_traffic();
        EXPECT_EQ(c.operation(device), DeviceError::command_failed().message());
        EXPECT_EQ(write_attempts(), c.writes);
    }
}

TEST_F(PowerReplies, IdleAndFirmwareDecode) {
    struct Case {
        const char* name;
        Bytes args;
        std::uint16_t idle;
        vexil::FirmwareVersion firmware;
    };
    // Both commands get the same bytes, which the two decoders read differently. Idle joins them
    // high byte first, 0x01 0x2c being 1 * 256 + 44 = 300, while firmware keeps them as two
    // separate numbers. AllOnes shows that an idle time read from the device is passed on as it
    // is, not held to 900.
    const Case cases[] = {
        {"Typical", {0x01, 0x2c, 0xee}, 300, {0x01, 0x2c}},
        {"Maximum", {0x03, 0x84}, 900, {0x03, 0x84}},
        {"AllOnes", {0xff, 0xff}, 0xffff, {0xff, 0xff}},
        {"LowByteOnly", {0x00, 0x3c}, 60, {0x00, 0x3c}},
    };
    auto device = open_catalogued(DEATHADDER_V2_PRO_WL);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reply_with(0x07, 0x83, c.args);
        reply_with(0x00, 0x81, c.args);
        EXPECT_EQ(vexil::get_idle_time(device), c.idle);
        EXPECT_EQ(vexil::get_firmware_version(device), c.firmware);
    }
}

// U+FFFD as UTF-8; kept as its own literal so a following hex digit is not
// swallowed into the escape.
constexpr const char* R = "\xEF\xBF\xBD";

// Bytes from 0x80 up keep their value even where char is signed, because the conversion to an
// unsigned byte wraps. A literal passed here ends at its first zero, which is why the rows with an
// embedded zero are written as byte lists.
Bytes ascii(std::string_view text) { return Bytes(text.begin(), text.end()); }

TEST_F(PowerReplies, SerialIsCutAtZeroAndDecodedLossily) {
    struct Case {
        const char* name;
        Bytes args;
        std::string expected;
    };
    // The serial is limited to 22 bytes, cut at the first zero and then decoded, in that order: f0
    // 9f 98 00 loses its end to the zero and becomes one replacement. A sequence that starts well
    // and breaks off gives one replacement, so e2 82 before B gives one. A byte that cannot
    // continue the sequence starts afresh: e0 does not allow 80 as its second byte, so e0 80 80
    // gives three. In the last row 20 letters leave room for two of the three bytes.
    const Case cases[] = {
        {"SixCharacters", ascii("PM2012"), "PM2012"},
        {"TwentyTwoCharactersNoZero", ascii("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), "ABCDEFGHIJKLMNOPQRSTUV"},
        {"FirstByteZero", {0x00, 'A', 'B'}, ""},
        {"ZeroCutsTheRest", {'A', 'B', 0x00, 'C', 'D'}, "AB"},
        {"ByteFFReplaced", {'A', 'B', 0xff, 'C', 'D'}, std::string("AB") + R + "CD"},
        {"LoneContinuationByte", {0x80, 'x'}, std::string(R) + "x"},
        {"ValidTwoBytes", {0xc3, 0xa9}, "\xc3\xa9"},
        {"ValidThreeBytes", {0xe2, 0x82, 0xac}, "\xe2\x82\xac"},
        {"ValidFourBytes", {0xf0, 0x9f, 0x98, 0x80}, "\xf0\x9f\x98\x80"},
        {"TruncatedSequenceIsOneReplacement", {'A', 0xe2, 0x82, 'B'}, std::string("A") + R + "B"},
        {"TruncatedByTheZero", {0xf0, 0x9f, 0x98, 0x00, 'Z'}, R},
        {"OverlongTwoBytes", {0xc0, 0xaf}, std::string(R) + R},
        {"OverlongThreeBytes", {0xe0, 0x80, 0x80}, std::string(R) + R + R},
        {"Surrogate", {0xed, 0xa0, 0x80}, std::string(R) + R + R},
        {"AboveU10FFFF", {0xf4, 0x90, 0x80, 0x80}, std::string(R) + R + R + R},
        {"LeadF5", {0xf5, 'q'}, std::string(R) + "q"},
        {"MaximalSubparts",
         {'a', 0xf1, 0x80, 0x80, 0xe1, 0x80, 0xc2, 'b', 0x80, 'c', 0x80, 0xbf, 'd'},
         std::string("a") + R + R + R + "b" + R + "c" + R + R + "d"},
        {"SequenceCutAtTwentyTwoBytes", ascii("AAAAAAAAAAAAAAAAAAAA\xe2\x82\xac"),
         std::string("AAAAAAAAAAAAAAAAAAAA") + R},
    };
    auto device = open_catalogued(DEATHADDER_V2_PRO_WL);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reply_with(0x00, 0x82, c.args);
        EXPECT_EQ(vexil::get_serial(device), c.expected);
    }
}

}  // namespace
}  // namespace vexil_test

// DPI, DPI stages and polling rate against a simulated mouse.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "command_fixture.hpp"
#include "vexil/hid.hpp"

namespace vexil_test {
namespace {

using vexil::DeviceError;
using vexil::DpiPair;

// The limits in these comments are what the refusal table probes: 26000 is accepted on this mouse
// and 26001 refused, and a list of two stages is already one too many.
constexpr std::uint16_t BASILISK_V2 = 0x0085;           // DPI 100..26000, one stage, all groups 0x1f
// Has DPI, several stages and polling in one record, so it serves for the exchange errors and the
// reply tests as well.
constexpr std::uint16_t DEATHADDER_V2_PRO_WL = 0x007d;  // DPI 100..20000, five stages, 0x3f
// The two groups have different transaction ids, so a polling request that borrowed the DPI id
// would show 0x1f instead of 0xff.
constexpr std::uint16_t MAMBA_ELITE = 0x006c;           // DPI 0x1f, polling 0xff
constexpr std::uint16_t NAGA = 0x0015;                  // no DPI
constexpr std::uint16_t DEATHADDER_V3 = 0x00b2;         // no polling

// A record wider than any catalogued sensor, to see the 100..45000 clamp
// and that a request carries at most five stage slots.
constexpr vexil::DeviceSpec WIDE_DPI{
    .name = "Wide DPI test mouse",
    .vendor_id = vexil::RAZER_VENDOR_ID,
    .product_id = 0x7701,
    .interface = 0,
    .dpi = vexil::DpiCaps{.min_dpi = 50, .max_dpi = 50000, .max_stages = 7, .transaction_id = 0x3f},
    .idle = std::nullopt,
    .polling = std::nullopt,
    .lighting = std::nullopt,
    .battery = std::nullopt,
    .firmware_transaction_id = 0x3f,
    .serial_transaction_id = 0x3f,
};

// Copies the stage list into the closure, since the operation runs long after the braces in the
// table that built it are gone. Nothing is checked here: an empty list or active stage 0 goes
// through unchanged, which the refusal cases depend on.
Operation set_stages(std::uint8_t active, std::vector<DpiPair> stages) {
    return [=](vexil::Device& d) { return outcome(vexil::set_dpi_stages(d, active, stages)); };
}
// x and y are passed on as given, so out-of-range values reach the library.
Operation set_dpi(std::uint16_t x, std::uint16_t y) {
    return [=](vexil::Device& d) { return outcome(vexil::set_dpi(d, x, y)); };
}
Operation set_rate(std::uint16_t hz) {
    return [=](vexil::Device& d) { return outcome(vexil::set_polling_rate(d, hz)); };
}
// The getters take nothing but the device, so one shared constant each is enough where the setters
// need a function that builds the closure.
const Operation get_dpi = [](vexil::Device& d) { return outcome(vexil::get_dpi(d)); };
const Operation get_stages = [](vexil::Device& d) { return outcome(vexil::get_dpi_stages(d)); };
const Operation get_rate = [](vexil::Device& d) { return outcome(vexil::get_polling_rate(d)); };

// ---------------------------------------------------------------------------
// Request bytes

class PerformanceRequests : public RequestBytes {};
TEST_P(PerformanceRequests, SendsExactlyTheseReports) { check(); }

// DPI goes out high byte first: 1800 is 0x07 0x08 and 26000 is 0x65 0x90. The WIDE_DPI cases pass
// their record in place of a product id. Its limits let 50 and 50000 through, and the clamp then
// sends 100 (0x0064) and 45000 (0xafc8). Stage requests have size 0x26, 3 + 5 * 7 = 38, even with
// one stage. The active stage counts from 1 but slot ids from 0, and seven stages go out with
// count 5. The polling code is 1000 divided by the rate: 1 for 1000, 2 for 500, 8 for 125.
INSTANTIATE_TEST_SUITE_P(
    Table, PerformanceRequests,
    ::testing::Values(
        RequestCase{"GetDpi", MAMBA_ELITE, get_dpi, {frame(0x1f, 0x07, 0x04, 0x85, {0x01}, 0x87)}},
        RequestCase{"SetDpiAtMaximum",
                    BASILISK_V2,
                    set_dpi(1800, 26000),
                    {frame(0x1f, 0x07, 0x04, 0x05, {0x01, 0x07, 0x08, 0x65, 0x90, 0x00, 0x00}, 0xfd)}},
        RequestCase{"SetDpiAtMinimum",
                    DEATHADDER_V2_PRO_WL,
                    set_dpi(100, 100),
                    {frame(0x3f, 0x07, 0x04, 0x05, {0x01, 0x00, 0x64, 0x00, 0x64, 0x00, 0x00}, 0x07)}},
        RequestCase{"SetDpiClampedToSensorLimits",
                    0,
                    set_dpi(50, 50000),
                    {frame(0x3f, 0x07, 0x04, 0x05, {0x01, 0x00, 0x64, 0xaf, 0xc8, 0x00, 0x00}, 0x04)},
                    &WIDE_DPI},
        RequestCase{
            "GetDpiStages", DEATHADDER_V2_PRO_WL, get_stages, {frame(0x3f, 0x26, 0x04, 0x86, {0x01}, 0xa5)}},
        RequestCase{"SetOneStage",
                    BASILISK_V2,
                    set_stages(1, {{800, 800}}),
                    {frame(0x1f, 0x26, 0x04, 0x06,
                           {0x01, 0x01, 0x01, 0x00, 0x03, 0x20, 0x03, 0x20, 0x00, 0x00}, 0x25)}},
        RequestCase{"SetFiveStages",
                    DEATHADDER_V2_PRO_WL,
                    set_stages(3, {{400, 500}, {800, 900}, {1600, 1700}, {3200, 3300}, {20000, 100}}),
                    {frame(0x3f, 0x26, 0x04, 0x06, {0x01, 0x03, 0x05,                          //
                                                    0x00, 0x01, 0x90, 0x01, 0xf4, 0x00, 0x00,  //
                                                    0x01, 0x03, 0x20, 0x03, 0x84, 0x00, 0x00,  //
                                                    0x02, 0x06, 0x40, 0x06, 0xa4, 0x00, 0x00,  //
                                                    0x03, 0x0c, 0x80, 0x0c, 0xe4, 0x00, 0x00,  //
                                                    0x04, 0x4e, 0x20, 0x00, 0x64, 0x00, 0x00},
                           0x6d)}},
        RequestCase{"SetStagesClampedToSensorLimits",
                    0,
                    set_stages(2, {{50, 50000}, {45001, 99}}),
                    {frame(0x3f, 0x26, 0x04, 0x06,
                           {0x01, 0x02, 0x02,                          //
                            0x00, 0x00, 0x64, 0xaf, 0xc8, 0x00, 0x00,  //
                            0x01, 0xaf, 0xc8, 0x00, 0x64, 0x00, 0x00},
                           0x24)},
                    &WIDE_DPI},
        RequestCase{
            "SevenStagesSendTheFirstFive",
            0,
            set_stages(2,
                       {{100, 100}, {200, 200}, {300, 300}, {400, 400}, {500, 500}, {600, 600}, {700, 700}}),
            {frame(0x3f, 0x26, 0x04, 0x06, {0x01, 0x02, 0x05,                          //
                                            0x00, 0x00, 0x64, 0x00, 0x64, 0x00, 0x00,  //
                                            0x01, 0x00, 0xc8, 0x00, 0xc8, 0x00, 0x00,  //
                                            0x02, 0x01, 0x2c, 0x01, 0x2c, 0x00, 0x00,  //
                                            0x03, 0x01, 0x90, 0x01, 0x90, 0x00, 0x00,  //
                                            0x04, 0x01, 0xf4, 0x01, 0xf4, 0x00, 0x00},
                   0x26)},
            &WIDE_DPI},
        RequestCase{"GetPollingRate", MAMBA_ELITE, get_rate, {frame(0xff, 0x01, 0x00, 0x85, {}, 0x84)}},
        RequestCase{
            "SetPolling1000", MAMBA_ELITE, set_rate(1000), {frame(0xff, 0x01, 0x00, 0x05, {0x01}, 0x05)}},
        RequestCase{
            "SetPolling500", MAMBA_ELITE, set_rate(500), {frame(0xff, 0x01, 0x00, 0x05, {0x02}, 0x06)}},
        RequestCase{
            "SetPolling125", MAMBA_ELITE, set_rate(125), {frame(0xff, 0x01, 0x00, 0x05, {0x08}, 0x0c)}}),
    case_name<RequestCase>);

// ---------------------------------------------------------------------------
// Refusals before any I/O

class PerformanceRefusals : public RefusedBeforeIo {};
// Each case expects one exact error, so it also fixes which check speaks first when several
// arguments are wrong.
TEST_P(PerformanceRefusals, FailsWithoutWriting) { check(); }

// Means the record lacks the whole feature; the errors below are for a feature that is there but
// was given a bad argument.
const DeviceError NOT_SUPPORTED = DeviceError::not_supported();
// Covers both axes: one of them out of range is enough to refuse the pair.
const DeviceError DPI_RANGE = DeviceError::invalid_argument(vexil::reason::DPI_OUT_OF_RANGE);
const DeviceError STAGE_COUNT = DeviceError::invalid_argument(vexil::reason::STAGE_COUNT_OUT_OF_RANGE);
const DeviceError ACTIVE_STAGE = DeviceError::invalid_argument(vexil::reason::ACTIVE_STAGE_OUT_OF_RANGE);
// Kept apart from DPI_RANGE, so the caller can tell a bad entry in a stage list from a bad single
// DPI.
const DeviceError STAGE_DPI = DeviceError::invalid_argument(vexil::reason::STAGE_DPI_OUT_OF_RANGE);
const DeviceError RATE = DeviceError::invalid_argument(vexil::reason::POLLING_RATE_UNSUPPORTED);

// The checks run in a fixed order: feature present, stage count, active stage, DPI of each stage.
// So on the Naga a DPI of 50 gives NOT_SUPPORTED, active 0 with two stages on a one-stage mouse
// gives STAGE_COUNT, and active 4 of three stages gives ACTIVE_STAGE although one stage has x =
// 50. Limits are tested one step outside, with 99 and 26001. Here the record's own limits refuse a
// value; the clamp seen with WIDE_DPI comes after this check. A rate of 250 is refused, not
// rounded to a neighbour.
INSTANTIATE_TEST_SUITE_P(
    Table, PerformanceRefusals,
    ::testing::Values(RefusalCase{"GetDpiWithoutDpi", NAGA, get_dpi, NOT_SUPPORTED},
                      RefusalCase{"SetDpiWithoutDpiBeforeRange", NAGA, set_dpi(50, 50), NOT_SUPPORTED},
                      RefusalCase{"GetStagesWithoutDpi", NAGA, get_stages, NOT_SUPPORTED},
                      RefusalCase{"SetStagesWithoutDpiBeforeCount", NAGA, set_stages(0, {}), NOT_SUPPORTED},
                      RefusalCase{"GetPollingWithoutPolling", DEATHADDER_V3, get_rate, NOT_SUPPORTED},
                      RefusalCase{"SetPollingWithoutPolling", DEATHADDER_V3, set_rate(1000), NOT_SUPPORTED},
                      RefusalCase{"DpiBelowMinimum", DEATHADDER_V2_PRO_WL, set_dpi(50, 50), DPI_RANGE},
                      RefusalCase{"DpiAboveMaximum", BASILISK_V2, set_dpi(26001, 26001), DPI_RANGE},
                      RefusalCase{"DpiOnlyYOutOfRange", BASILISK_V2, set_dpi(800, 26001), DPI_RANGE},
                      RefusalCase{"DpiOnlyXOutOfRange", BASILISK_V2, set_dpi(99, 800), DPI_RANGE},
                      RefusalCase{"NoStages", BASILISK_V2, set_stages(1, {}), STAGE_COUNT},
                      RefusalCase{"TwoStagesOnOneStageRecord", BASILISK_V2,
                                  set_stages(1, {{800, 800}, {900, 900}}), STAGE_COUNT},
                      RefusalCase{"SixStagesOnFiveStageRecord", DEATHADDER_V2_PRO_WL,
                                  set_stages(1, std::vector<DpiPair>(6, {800, 800})), STAGE_COUNT},
                      RefusalCase{"CountReportedBeforeActive", BASILISK_V2,
                                  set_stages(0, {{800, 800}, {900, 900}}), STAGE_COUNT},
                      RefusalCase{"ActiveZero", DEATHADDER_V2_PRO_WL,
                                  set_stages(0, std::vector<DpiPair>(3, {800, 800})), ACTIVE_STAGE},
                      RefusalCase{"ActiveAboveCount", DEATHADDER_V2_PRO_WL,
                                  set_stages(4, std::vector<DpiPair>(3, {800, 800})), ACTIVE_STAGE},
                      RefusalCase{"ActiveReportedBeforeStageDpi", DEATHADDER_V2_PRO_WL,
                                  set_stages(4, {{800, 800}, {50, 800}, {800, 800}}), ACTIVE_STAGE},
                      RefusalCase{"StageYBelowMinimum", DEATHADDER_V2_PRO_WL,
                                  set_stages(1, {{800, 800}, {800, 99}}), STAGE_DPI},
                      RefusalCase{"StageXAboveMaximum", DEATHADDER_V2_PRO_WL, set_stages(1, {{20001, 800}}),
                                  STAGE_DPI},
                      RefusalCase{"Polling250", DEATHADDER_V2_PRO_WL, set_rate(250), RATE},
                      RefusalCase{"Polling0", DEATHADDER_V2_PRO_WL, set_rate(0), RATE}),
    case_name<RefusalCase>);

// ---------------------------------------------------------------------------
// Exchange errors pass through

class PerformanceExchangeErrors : public ExchangeErrors {};
TEST_P(PerformanceExchangeErrors, ReturnsTheExchangeError) { check(); }

// Each of the six operations runs with each fault. The setters get arguments this mouse accepts
// (800, one stage, 500 Hz); a value out of range would be refused before the exchange and the
// fault would never be met.
INSTANTIATE_TEST_SUITE_P(
    Table, PerformanceExchangeErrors,
    ::testing::Combine(::testing::Values(NamedOperation{"GetDpi", DEATHADDER_V2_PRO_WL, get_dpi},
                                         NamedOperation{"SetDpi", DEATHADDER_V2_PRO_WL, set_dpi(800, 800)},
                                         NamedOperation{"GetStages", DEATHADDER_V2_PRO_WL, get_stages},
                                         NamedOperation{"SetStages", DEATHADDER_V2_PRO_WL,
                                                        set_stages(1, {{800, 800}})},
                                         NamedOperation{"GetPolling", DEATHADDER_V2_PRO_WL, get_rate},
                                         NamedOperation{"SetPolling", DEATHADDER_V2_PRO_WL, set_rate(500)}),
                       ::testing::ValuesIn(exchange_faults())),
    fault_case_name);

// ---------------------------------------------------------------------------
// Reply decoding

class PerformanceReplies : public CommandTest {};

// The first pair decodes as 0x07 * 256 + 0x08 = 1800 and 0x65 * 256 + 0x90 = 26000. The 0xee bytes
// around it would spoil the result if the reader were off by one. The second case expects 0xffff
// and 0 back unchanged, though both lie outside this sensor's 100..20000: limits apply to what is
// set, not to what is read.
TEST_F(PerformanceReplies, DpiIsReadBigEndianFromArgs1To4) {
    struct Case {
        const char* name;
        Bytes args;
        DpiPair expected;
    };
    const Case cases[] = {
        {"DifferentAxes", {0xee, 0x07, 0x08, 0x65, 0x90, 0xee, 0xee}, {1800, 26000}},
        {"Extremes", {0x00, 0xff, 0xff, 0x00, 0x00}, {0xffff, 0}},
    };
    auto device = open_catalogued(DEATHADDER_V2_PRO_WL);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reply_with(0x04, 0x85, c.args);
        auto dpi = vexil::get_dpi(device);
        // Ends the test here on an error, because reading the value of a result that holds none is
        // undefined.
        ASSERT_TRUE(dpi) << dpi.error().message();
        EXPECT_EQ(*dpi, c.expected);
    }
}

// A stage reply as a mouse lays it out: active, count, then seven-byte
// slots with an id, x, y and two spare bytes. Ids and spare bytes are set to
// values the decoder must ignore.
Bytes stage_reply(std::uint8_t active, std::uint8_t count, const std::vector<DpiPair>& slots) {
    // The count is a separate argument and need not match the number of slots, so a reply can
    // claim 0 or 200 stages whatever it carries.
    Bytes args{0x01, active, count};
    for (std::size_t k = 0; k < slots.size(); ++k) {
        const DpiPair& s = slots[k];
        // Ids start at 7 where a request numbers its slots from 0, so a decoder that used the id
        // as an index would go wrong. The casts keep the low byte: x = 0x1234 becomes 0x12, 0x34.
        const std::array<std::uint8_t, 7> slot{static_cast<std::uint8_t>(k + 7),
                                               static_cast<std::uint8_t>(s.x >> 8),
                                               static_cast<std::uint8_t>(s.x),
                                               static_cast<std::uint8_t>(s.y >> 8),
                                               static_cast<std::uint8_t>(s.y),
                                               0xee,
                                               0xee};
        args.insert(args.end(), slot.begin(), slot.end());
    }
    return args;
}

// Gives 1001/1, 2001/2 and so on up to 11001/11. No two stages are alike, so a slot that is lost,
// repeated or out of order changes the list.
std::vector<DpiPair> eleven_stages() {
    std::vector<DpiPair> stages;
    // The sum is computed as int, and the braces do not allow narrowing back to 16 bits without
    // the cast.
    for (std::uint16_t k = 1; k <= 11; ++k) stages.push_back({static_cast<std::uint16_t>(k * 1000 + 1), k});
    return stages;
}

// Reads stop at the smaller of the reported count and eleven. Eleven slots fill 3 + 11 * 7 = 80
// argument bytes, so a count of 200 must not lead the decoder past them.
TEST_F(PerformanceReplies, StagesDecodeAtMostElevenSlots) {
    struct Case {
        const char* name;
        Bytes args;
        vexil::DpiStages expected;
    };
    // The second pair has four different bytes, so swapped bytes or axes show.
    const std::vector<DpiPair> two{{400, 450}, {0x1234, 0xabcd}};
    // Expected values hold the stages first, then the active stage. A count of 0 gives an empty
    // list, not an error, and still keeps the active stage. Active 9 with two stages comes back as
    // 9, so callers must check it before using it as an index. With count 1 the second slot is
    // ignored although it is filled.
    const Case cases[] = {
        {"CountZeroIsEmpty", stage_reply(1, 0, two), {{}, 1}},
        {"CountTwo", stage_reply(2, 2, two), {two, 2}},
        {"ActivePassedOnUnchecked", stage_reply(9, 2, two), {two, 9}},
        {"CountBelowFilledSlots", stage_reply(1, 1, two), {{two[0]}, 1}},
        {"CountEleven", stage_reply(3, 11, eleven_stages()), {eleven_stages(), 3}},
        {"Count200ReadsElevenSlots", stage_reply(3, 200, eleven_stages()), {eleven_stages(), 3}},
    };
    auto device = open_catalogued(DEATHADDER_V2_PRO_WL);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reply_with(0x04, 0x86, c.args);
        auto stages = vexil::get_dpi_stages(device);
        ASSERT_TRUE(stages) << stages.error().message();
        EXPECT_EQ(*stages, c.expected);
    }
}

// Only the three codes that can be set are known when reading. Any other code gives an error, not
// a guessed rate.
TEST_F(PerformanceReplies, PollingCodesMapToRates) {
    struct Case {
        const char* name;
        std::uint8_t code;
        vexil::Result<std::uint16_t> expected;
    };
    const auto unknown = std::unexpected(DeviceError::invalid_argument(vexil::reason::UNKNOWN_POLLING_CODE));
    // Code 0x81 has the bit of 0x01 set and must still be unknown, so the whole byte has to match.
    // Code 0x04 would be 250 by the 1000 / code pattern, but that rate is refused when setting and
    // is unknown here too.
    const Case cases[] = {
        {"Code01", 0x01, 1000},    {"Code02", 0x02, 500},     {"Code08", 0x08, 125},
        {"Code04", 0x04, unknown}, {"Code00", 0x00, unknown}, {"Code81", 0x81, unknown},
    };
    auto device = open_catalogued(DEATHADDER_V2_PRO_WL);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second argument is itself a valid code: a decoder that read it by mistake would
        // report 1000 in each case.
        reply_with(0x00, 0x85, {c.code, 0x01});
        // Compares whole results, so rates and errors share one table.
        EXPECT_EQ(vexil::get_polling_rate(device), c.expected);
    }
}

}  // namespace
}  // namespace vexil_test

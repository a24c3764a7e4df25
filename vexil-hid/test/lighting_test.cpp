// Brightness and effects against a simulated mouse.
#include <gtest/gtest.h>

#include "command_fixture.hpp"
#include "vexil/hid.hpp"

namespace vexil_test {
namespace {

using vexil::DeviceError;
using vexil::Effect;
using vexil::Rgb;

// The effect numbers in these comments are not the bytes on the wire. The 35K lists 0, 1 and 2,
// and the tables below have it accept Spectrum, sent as 0x03, but refuse dual breath, sent as
// 0x02. The hex value after the effects is the transaction id its lighting requests must carry,
// the first argument of frame().
constexpr std::uint16_t BASILISK_V2 = 0x0085;         // Logo, Scroll; effects 0..6; 0x1f
constexpr std::uint16_t BASILISK_V3 = 0x0099;         // effects 1, 2
constexpr std::uint16_t BASILISK_V3_35K = 0x00cb;     // effects 0, 1, 2; 0x1f
// Static takes two reports on this mouse and one on the others. Its brightness requests carry 0x3f
// although its lighting id is 0x1f, so both ids appear in the request table.
constexpr std::uint16_t NAGA_TRINITY = 0x0067;        // Matrix 0x00; Static only; lighting 0x1f
// The lighting id differs from that of the other groups, so a lighting request built with the
// wrong one shows up as 0xff in place of 0x3f.
constexpr std::uint16_t VIPER = 0x0078;               // lighting 0x3f, the rest 0xff
constexpr std::uint16_t VIPER_V2_PRO_WIRED = 0x00a5;  // no lighting

// The operations below keep a reference to their zone, so the zones are constants at namespace
// scope, which live as long as the program.
constexpr vexil::Zone LOGO{"Logo", 0x04};
constexpr vexil::Zone SCROLL{"Scroll", 0x01};
constexpr vexil::Zone MATRIX{"Matrix", 0x00};

// Three different channel values, so that swapped channels change the argument bytes. The checksum
// would not show a swap, since XOR does not depend on order.
constexpr Rgb PINK{0xff, 0x00, 0x10};

// Returns a closure that runs only when a test hands it a device, so a table can hold the call
// beside its expected outcome. The zone is captured by reference and must outlive the closure:
// pass one of the constants above, not a temporary.
Operation get_brightness(const vexil::Zone& zone) {
    return [&zone](vexil::Device& d) { return outcome(vexil::get_brightness(d, zone)); };
}
// The value is captured by copy because the parameter is gone by the time the closure runs.
Operation set_brightness(const vexil::Zone& zone, std::uint8_t value) {
    return [&zone, value](vexil::Device& d) { return outcome(vexil::set_brightness(d, zone, value)); };
}
// The effect is copied into the closure, so callers may pass a temporary such as Effect::off();
// the zone still has to be a lasting object.
Operation set_effect(const vexil::Zone& zone, Effect effect) {
    return [&zone, effect](vexil::Device& d) { return outcome(vexil::set_effect(d, zone, effect)); };
}

// ---------------------------------------------------------------------------
// Request bytes

// Static PINK on the Naga Trinity: the custom mode, then one colour row with
// the colour three times; the zone's LED id plays no part.
std::vector<Bytes> naga_trinity_static_pink() {
    // The order matters: the mode report comes first, the colour row second. The row's size 0x0e
    // is 14, five leading bytes plus three colours of three bytes. In its checksum 0x0e ^ 0x0f ^
    // 0x03 ^ 0x02 cancels to 0, and the colour taken three times leaves 0xff ^ 0x00 ^ 0x10 = 0xef.
    return {
        frame(0x1f, 0x06, 0x0f, 0x02, {0x00, 0x00, 0x08, 0x00, 0x00, 0x00}, 0x03),
        frame(0x1f, 0x0e, 0x0f, 0x03,
              {0x00, 0x00, 0x00, 0x00, 0x02, 0xff, 0x00, 0x10, 0xff, 0x00, 0x10, 0xff, 0x00, 0x10}, 0xef)};
}

// googletest names a suite after its fixture class, so this empty subclass gives the lighting
// table a suite of its own.
class LightingRequests : public RequestBytes {};
TEST_P(LightingRequests, SendsExactlyTheseReports) { check(); }

// The last byte of a frame is the XOR of size, class, command and arguments, without the
// transaction id: GetBrightness gives 0x03 ^ 0x0f ^ 0x84 ^ 0x01 ^ 0x04 = 0x8d. So Static ends in
// 0xee both with 0x1f and with 0x3f. Reactive speed is held to 1..4: 0 goes out as 1, 9 as 4, and
// 3 stays. Outside the Naga Trinity an effect takes six bytes plus three for each colour, hence
// sizes 0x06, 0x09 and 0x0c. Case names must be unique, or googletest rejects the table.
INSTANTIATE_TEST_SUITE_P(
    Table, LightingRequests,
    ::testing::Values(
        RequestCase{"GetBrightness",
                    BASILISK_V2,
                    get_brightness(LOGO),
                    {frame(0x1f, 0x03, 0x0f, 0x84, {0x01, 0x04}, 0x8d)}},
        RequestCase{"SetBrightnessUsesLightingTransactionId",
                    VIPER,
                    set_brightness(SCROLL, 0x80),
                    {frame(0x3f, 0x03, 0x0f, 0x04, {0x01, 0x01, 0x80}, 0x88)}},
        RequestCase{"NagaTrinityGetBrightnessUses3f",
                    NAGA_TRINITY,
                    get_brightness(MATRIX),
                    {frame(0x3f, 0x03, 0x0f, 0x84, {0x01, 0x00}, 0x89)}},
        RequestCase{"NagaTrinitySetBrightnessUses3f",
                    NAGA_TRINITY,
                    set_brightness(MATRIX, 0xff),
                    {frame(0x3f, 0x03, 0x0f, 0x04, {0x01, 0x00, 0xff}, 0xf6)}},
        RequestCase{"Off",
                    BASILISK_V2,
                    set_effect(LOGO, Effect::off()),
                    {frame(0x1f, 0x06, 0x0f, 0x02, {0x01, 0x04, 0x00, 0x00, 0x00, 0x00}, 0x0e)}},
        RequestCase{
            "Static",
            BASILISK_V2,
            set_effect(LOGO, Effect::static_color(PINK)),
            {frame(0x1f, 0x09, 0x0f, 0x02, {0x01, 0x04, 0x01, 0x00, 0x00, 0x01, 0xff, 0x00, 0x10}, 0xee)}},
        RequestCase{
            "StaticUsesLightingTransactionId",
            VIPER,
            set_effect(LOGO, Effect::static_color(PINK)),
            {frame(0x3f, 0x09, 0x0f, 0x02, {0x01, 0x04, 0x01, 0x00, 0x00, 0x01, 0xff, 0x00, 0x10}, 0xee)}},
        RequestCase{"Spectrum",
                    BASILISK_V2,
                    set_effect(LOGO, Effect::spectrum()),
                    {frame(0x1f, 0x06, 0x0f, 0x02, {0x01, 0x04, 0x03, 0x00, 0x00, 0x00}, 0x0d)}},
        RequestCase{"BreathRandom",
                    BASILISK_V2,
                    set_effect(LOGO, Effect::breath_random()),
                    {frame(0x1f, 0x06, 0x0f, 0x02, {0x01, 0x04, 0x02, 0x00, 0x00, 0x00}, 0x0c)}},
        RequestCase{
            "BreathSingle",
            BASILISK_V2,
            set_effect(LOGO, Effect::breath_single({0x12, 0x34, 0x56})),
            {frame(0x1f, 0x09, 0x0f, 0x02, {0x01, 0x04, 0x02, 0x01, 0x00, 0x01, 0x12, 0x34, 0x56}, 0x73)}},
        RequestCase{"BreathDual",
                    BASILISK_V2,
                    set_effect(LOGO, Effect::breath_dual({0x01, 0x02, 0x03}, {0x0a, 0x0b, 0x0c})),
                    {frame(0x1f, 0x0c, 0x0f, 0x02,
                           {0x01, 0x04, 0x02, 0x02, 0x00, 0x02, 0x01, 0x02, 0x03, 0x0a, 0x0b, 0x0c}, 0x0b)}},
        RequestCase{
            "ReactiveSpeed0SentAs1",
            BASILISK_V2,
            set_effect(LOGO, Effect::reactive(0, {0x00, 0xff, 0x00})),
            {frame(0x1f, 0x09, 0x0f, 0x02, {0x01, 0x04, 0x05, 0x00, 0x01, 0x01, 0x00, 0xff, 0x00}, 0xfb)}},
        RequestCase{
            "ReactiveSpeed9SentAs4",
            BASILISK_V2,
            set_effect(LOGO, Effect::reactive(9, {0x00, 0xff, 0x00})),
            {frame(0x1f, 0x09, 0x0f, 0x02, {0x01, 0x04, 0x05, 0x00, 0x04, 0x01, 0x00, 0xff, 0x00}, 0xfe)}},
        RequestCase{
            "ReactiveSpeed3Unchanged",
            BASILISK_V2,
            set_effect(LOGO, Effect::reactive(3, {0x10, 0x20, 0x30})),
            {frame(0x1f, 0x09, 0x0f, 0x02, {0x01, 0x04, 0x05, 0x00, 0x03, 0x01, 0x10, 0x20, 0x30}, 0x06)}},
        RequestCase{"SpectrumOnLogo",
                    BASILISK_V3_35K,
                    set_effect(LOGO, Effect::spectrum()),
                    {frame(0x1f, 0x06, 0x0f, 0x02, {0x01, 0x04, 0x03, 0x00, 0x00, 0x00}, 0x0d)}},
        RequestCase{"SpectrumOnScroll",
                    BASILISK_V3_35K,
                    set_effect(SCROLL, Effect::spectrum()),
                    {frame(0x1f, 0x06, 0x0f, 0x02, {0x01, 0x01, 0x03, 0x00, 0x00, 0x00}, 0x08)}},
        RequestCase{"NagaTrinityStaticIsModeThenColourRow", NAGA_TRINITY,
                    set_effect(MATRIX, Effect::static_color(PINK)), naga_trinity_static_pink()},
        RequestCase{"NagaTrinityStaticIgnoresZone", NAGA_TRINITY,
                    set_effect(LOGO, Effect::static_color(PINK)), naga_trinity_static_pink()}),
    case_name<RequestCase>);

// ---------------------------------------------------------------------------
// Refusals before any I/O

class LightingRefusals : public RefusedBeforeIo {};
// The refusal has to come from the device's record alone, so a mouse is not sent a command for a
// feature it lacks.
TEST_P(LightingRefusals, FailsWithoutWriting) { check(); }

const DeviceError NOT_SUPPORTED = DeviceError::not_supported();

// There are two reasons for refusal with the same error. The Viper V2 Pro has no lighting at all,
// so brightness and effects both fail; the other mice have lighting but do not list the effect.
// Off gets no special treatment: the Basilisk V3 lists only 1 and 2, so it refuses Off too.
INSTANTIATE_TEST_SUITE_P(
    Table, LightingRefusals,
    ::testing::Values(
        RefusalCase{"GetBrightnessWithoutLighting", VIPER_V2_PRO_WIRED, get_brightness(LOGO), NOT_SUPPORTED},
        RefusalCase{"SetBrightnessWithoutLighting", VIPER_V2_PRO_WIRED, set_brightness(LOGO, 1),
                    NOT_SUPPORTED},
        RefusalCase{"EffectWithoutLighting", VIPER_V2_PRO_WIRED, set_effect(LOGO, Effect::off()),
                    NOT_SUPPORTED},
        RefusalCase{"ReactiveNotListed", BASILISK_V3_35K, set_effect(LOGO, Effect::reactive(2, PINK)),
                    NOT_SUPPORTED},
        RefusalCase{"BreathDualNotListed", BASILISK_V3_35K, set_effect(LOGO, Effect::breath_dual(PINK, PINK)),
                    NOT_SUPPORTED},
        RefusalCase{"OffNotListed", BASILISK_V3, set_effect(LOGO, Effect::off()), NOT_SUPPORTED},
        RefusalCase{"SpectrumOnNagaTrinity", NAGA_TRINITY, set_effect(MATRIX, Effect::spectrum()),
                    NOT_SUPPORTED}),
    case_name<RefusalCase>);

// ---------------------------------------------------------------------------
// Exchange errors pass through

class LightingExchangeErrors : public ExchangeErrors {};
TEST_P(LightingExchangeErrors, ReturnsTheExchangeError) { check(); }

// Combine pairs each of the four operations with each fault from exchange_faults(), so a fault
// added there is tested on all four. Use only operations the mouse supports: a refusal would
// return before the exchange in which the fault is set.
INSTANTIATE_TEST_SUITE_P(
    Table, LightingExchangeErrors,
    ::testing::Combine(::testing::Values(NamedOperation{"GetBrightness", BASILISK_V2, get_brightness(LOGO)},
                                         NamedOperation{"SetBrightness", BASILISK_V2,
                                                        set_brightness(LOGO, 0x40)},
                                         NamedOperation{"SetEffect", BASILISK_V2,
                                                        set_effect(LOGO, Effect::static_color(PINK))},
                                         NamedOperation{"NagaTrinityStatic", NAGA_TRINITY,
                                                        set_effect(MATRIX, Effect::static_color(PINK))}),
                       ::testing::ValuesIn(exchange_faults())),
    fault_case_name);

// ---------------------------------------------------------------------------
// Replies and the two-report sequence

class LightingReplies : public CommandTest {};

// Arguments count from zero, so the brightness is the third byte. The last case puts 0x7f where
// the other replies repeat the request's 0x01 and zone id, so the reader must not insist on that
// echo.
TEST_F(LightingReplies, BrightnessIsArg2) {
    struct Case {
        const char* name;
        Bytes args;
        std::uint8_t expected;
    };
    const Case cases[] = {
        {"Zero", {0x01, 0x04, 0x00}, 0x00},
        {"Full", {0x01, 0x04, 0xff}, 0xff},
        {"OtherArgsIgnored", {0x7f, 0x7f, 0x2a, 0x7f}, 0x2a},
    };
    auto device = open_catalogued(BASILISK_V2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reply_with(0x0f, 0x84, c.args);
        // Comparing the result with a plain value also fails when it holds an error, so no
        // separate check is needed.
        EXPECT_EQ(vexil::get_brightness(device, LOGO), c.expected);
    }
}

// Static on the Naga Trinity is two exchanges; the first failure ends it.
TEST_F(LightingReplies, NagaTrinityStaticStopsAtTheFirstFailure) {
    struct Case {
        const char* name;
        std::uint8_t failing_command_id;
        std::uint8_t status;
        DeviceError expected;
        std::size_t writes;
    };
    // The write count shows where the sequence stopped: a failed mode report (0x02) must keep the
    // colour row (0x03) from being sent. Here not_supported comes from the mouse's status 0x05
    // after two writes, not from a refusal up front.
    const Case cases[] = {
        {"ModeReportFails", 0x02, 0x03, DeviceError::command_failed(), 1},
        {"ColourRowFails", 0x03, 0x05, DeviceError::not_supported(), 2},
    };
    auto device = open_catalogued(NAGA_TRINITY);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The device and mouse are shared by both cases. Without this the fault on 0x02 would
        // still be set in the second case and end it after one write.
        mouse().command_faults.clear();
        mouse().command_faults[hidsim::command_key(0x0f, c.failing_command_id)].status = c.status;
        // Starts the count afresh for each case; otherwise the second would also include the write
        // of the first.
        hidsim::clear_traffic();
        EXPECT_EQ(vexil::set_effect(device, MATRIX, Effect::static_color(PINK)), std::unexpected(c.expected));
        EXPECT_EQ(write_attempts(), c.writes);
    }
}

}  // namespace
}  // namespace vexil_test

// `vexil set` in-process over hidsim: each setting writes exactly what the
// library command behind the window's Apply button writes, and the mouse
// takes it; refusals write nothing.
#include <gtest/gtest.h>

#include <functional>
#include <hidsim/hidsim.hpp>
#include <string>
#include <vector>
#include <vexil/hid.hpp>

#include "sim_fixture.hpp"

namespace {

using vexil::cli::test::run_command;
using vexil::cli::test::sim_mouse;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint16_t DEATHADDER_V2 = 0x0084;      // lighting Logo, Scroll; no battery, no idle
constexpr std::uint16_t DEATHADDER_V2_PRO = 0x007d;  // battery and idle, Logo
constexpr std::uint16_t LANCEHEAD_TE = 0x0060;       // Logo, Scroll, Left, Right
constexpr std::uint16_t NAGA_TRINITY = 0x0067;       // Matrix, static only, by colour row
constexpr std::uint16_t VIPER_MINI_SE = 0x009e;      // no polling, no lighting
constexpr std::uint16_t OROCHI_2011 = 0x0013;        // no capability group

// The zone's byte as it goes to the mouse: the second argument of the effect reports below, and
// the key under which the simulated mouse keeps a zone's brightness.
constexpr std::uint8_t LED_LOGO = 0x04;
constexpr std::uint8_t LED_SCROLL = 0x01;
constexpr std::uint8_t LED_RIGHT = 0x11;

// The leading bytes of the latest effect report's arguments.
std::function<void(const hidsim::MouseState&)> effect_args(Bytes expected) {
    // Captures the expected bytes by value because the returned function outlives this call: it is
    // stored in SET_CASES and run much later.
    return [expected](const hidsim::MouseState& state) {
        // Keeps the end iterator below inside the vector. Only a prefix is compared, so bytes
        // after the expected ones are not checked here; the comparison with the library's reports
        // covers them.
        ASSERT_GE(state.last_effect_args.size(), expected.size());
        EXPECT_EQ(Bytes(state.last_effect_args.begin(),
                        state.last_effect_args.begin() + static_cast<std::ptrdiff_t>(expected.size())),
                  expected);
    };
}

// One setting expressed twice, as command-line words and as a library call. The test runs both on
// separate simulated mice of the same model and compares the reports, while check looks at the
// state that the command-line run left.
struct SetCase {
    const char* name;
    std::uint16_t product_id;
    std::vector<std::string> args;  // after "set"
    // The library call the window makes for the same change.
    std::function<vexil::Result<void>(vexil::Device&)> library_call;
    // What the simulated mouse holds afterwards.
    std::function<void(const hidsim::MouseState&)> check;
};

// Each case must succeed silently and write at least one report. Where a model has several zones
// and --zone is left out, the expected zone is the first one, Logo.
const std::vector<SetCase> SET_CASES{
    {"DpiEachAxis",
     DEATHADDER_V2,
     {"dpi", "1200", "900"},
     [](vexil::Device& d) { return vexil::set_dpi(d, 1200, 900); },
     [](const hidsim::MouseState& s) {
         EXPECT_EQ(s.dpi_x, 1200);
         EXPECT_EQ(s.dpi_y, 900);
     }},
    {"DpiBothAxes",
     DEATHADDER_V2,
     {"dpi", "16000"},
     [](vexil::Device& d) { return vexil::set_dpi(d, 16000, 16000); },
     [](const hidsim::MouseState& s) {
         EXPECT_EQ(s.dpi_x, 16000);
         EXPECT_EQ(s.dpi_y, 16000);
     }},
    {"Stages",
     DEATHADDER_V2,
     {"stages", "400,800x900,1600", "--active", "3"},
     [](vexil::Device& d) {
         // A plain number sets both axes and AxB sets them apart, so "400,800x900,1600" becomes
         // (400, 400), (800, 900), (1600, 1600).
         const std::vector<vexil::DpiPair> stages{{400, 400}, {800, 900}, {1600, 1600}};
         return vexil::set_dpi_stages(d, 3, stages);
     },
     [](const hidsim::MouseState& s) {
         EXPECT_EQ(s.stages, (std::vector<hidsim::MouseState::Stage>{{400, 400}, {800, 900}, {1600, 1600}}));
         // Stages count from 1 on the command line, in the library call and in the mouse, so 3 is
         // the last of these three.
         EXPECT_EQ(s.active_stage, 3);
     }},
    {"Polling",
     DEATHADDER_V2,
     {"polling", "500"},
     [](vexil::Device& d) { return vexil::set_polling_rate(d, 500); },
     [](const hidsim::MouseState& s) { EXPECT_EQ(s.polling_code, 0x02); }},
    {"BrightnessFirstZone",
     DEATHADDER_V2,
     {"brightness", "100"},
     [](vexil::Device& d) {
         return vexil::set_brightness(d, {"Logo", LED_LOGO}, 100);
     },
     [](const hidsim::MouseState& s) {
         EXPECT_EQ(s.brightness.at(LED_LOGO), 100);
         // No entry for the other zone means the command did not spread the value over all zones.
         EXPECT_FALSE(s.brightness.contains(LED_SCROLL));
     }},
    {"BrightnessNamedZoneAnyCase",
     DEATHADDER_V2,
     {"brightness", "7", "--zone", "sCROLL"},
     [](vexil::Device& d) {
         // The zone typed as sCROLL has to resolve to the record's "Scroll", so the comparison
         // ignores case.
         return vexil::set_brightness(d, {"Scroll", LED_SCROLL}, 7);
     },
     [](const hidsim::MouseState& s) {
         EXPECT_EQ(s.brightness.at(LED_SCROLL), 7);
         EXPECT_FALSE(s.brightness.contains(LED_LOGO));
     }},
    {"EffectStaticOnZone",
     DEATHADDER_V2,
     {"effect", "static", "--color", "112233", "--zone", "scroll"},
     [](vexil::Device& d) {
         return vexil::set_effect(d, {"Scroll", LED_SCROLL}, vexil::Effect::static_color({0x11, 0x22, 0x33}));
     },
     effect_args({0x01, LED_SCROLL, 0x01, 0x00, 0x00, 0x01, 0x11, 0x22, 0x33})},
    {"EffectBreathDualBothColours",
     DEATHADDER_V2,
     {"effect", "breath-dual", "--color", "ff0000", "--color2", "0000Fe"},
     [](vexil::Device& d) {
         // Hex digits are accepted in either case: 0000Fe becomes 0, 0, 0xfe. In the effect_args
         // cases the sixth byte equals the number of colours that follow: two here, one for static
         // and reactive, none for off and spectrum.
         return vexil::set_effect(d, {"Logo", LED_LOGO},
                                  vexil::Effect::breath_dual({0xff, 0, 0}, {0, 0, 0xfe}));
     },
     effect_args({0x01, LED_LOGO, 0x02, 0x02, 0x00, 0x02, 0xff, 0x00, 0x00, 0x00, 0x00, 0xfe})},
    {"EffectReactive",
     DEATHADDER_V2,
     {"effect", "reactive", "--color", "00ff00", "--speed", "3"},
     [](vexil::Device& d) {
         // The speed comes before the colour in the library call and shows up as the fifth byte of
         // the expected arguments.
         return vexil::set_effect(d, {"Logo", LED_LOGO}, vexil::Effect::reactive(3, {0, 0xff, 0}));
     },
     effect_args({0x01, LED_LOGO, 0x05, 0x00, 0x03, 0x01, 0x00, 0xff, 0x00})},
    {"EffectOffOnLastZone",
     LANCEHEAD_TE,
     {"effect", "off", "--zone", "RIGHT"},
     [](vexil::Device& d) {
         return vexil::set_effect(d, {"Right", LED_RIGHT}, vexil::Effect::off());
     },
     effect_args({0x01, LED_RIGHT, 0x00, 0x00, 0x00, 0x00})},
    {"EffectSpectrum",
     LANCEHEAD_TE,
     {"effect", "spectrum"},
     [](vexil::Device& d) {
         return vexil::set_effect(d, {"Logo", LED_LOGO}, vexil::Effect::spectrum());
     },
     effect_args({0x01, LED_LOGO, 0x03, 0x00, 0x00, 0x00})},
    {"StaticByColourRow",
     NAGA_TRINITY,
     {"effect", "static", "--color", "abcdef"},
     [](vexil::Device& d) {
         return vexil::set_effect(d, {"Matrix", 0x00}, vexil::Effect::static_color({0xab, 0xcd, 0xef}));
     },
     [](const hidsim::MouseState& s) {
         // Guards the range below, which reads bytes 5 to 7, where the red, green and blue values
         // sit in this kind of report.
         ASSERT_GE(s.last_matrix_args.size(), 8U);
         EXPECT_EQ(Bytes(s.last_matrix_args.begin() + 5, s.last_matrix_args.begin() + 8),
                   (Bytes{0xab, 0xcd, 0xef}));
     }},
    {"Idle",
     DEATHADDER_V2_PRO,
     {"idle", "120"},
     [](vexil::Device& d) { return vexil::set_idle_time(d, 120); },
     [](const hidsim::MouseState& s) { EXPECT_EQ(s.idle_seconds, 120); }},
    {"Threshold",
     DEATHADDER_V2_PRO,
     {"threshold", "20"},
     [](vexil::Device& d) { return vexil::set_low_battery_threshold(d, 20); },
     [](const hidsim::MouseState& s) { EXPECT_EQ(s.low_threshold, vexil::percent_to_byte(20)); }},
};

// Gives each case an empty simulator. The mouse is added in the test body, because library_reports
// needs to start over with a second one halfway through.
class SetCommand : public testing::TestWithParam<SetCase> {
protected:
    void SetUp() override { hidsim::reset(); }
    void TearDown() override { hidsim::reset(); }
};

// What the library call writes to a fresh mouse of the same model.
std::vector<Bytes> library_reports(const SetCase& c) {
    // Wipes the mouse the caller was using together with its traffic, so the caller must have
    // taken its reports and checked its state before calling this.
    hidsim::reset();
    const hidsim::MouseHandle mouse = hidsim::add_mouse(sim_mouse(c.product_id));
    auto hid = vexil::HidContext::create();
    EXPECT_TRUE(hid);
    // The device list has to be filled before open_device_by_id can find the mouse just added.
    hid->refresh_device_list();
    auto device = vexil::open_device_by_id(*hid, vexil::RAZER_VENDOR_ID, c.product_id);
    EXPECT_TRUE(device);
    // Discards anything recorded while opening, so that the result holds only what the setting
    // itself writes.
    hidsim::clear_traffic();
    EXPECT_TRUE(c.library_call(*device));
    return hidsim::written_reports(mouse);
}

TEST_P(SetCommand, WritesWhatTheLibraryCommandWrites) {
    const SetCase& c = GetParam();
    const hidsim::MouseHandle mouse = hidsim::add_mouse(sim_mouse(c.product_id));
    std::vector<std::string> args{"set"};
    args.insert(args.end(), c.args.begin(), c.args.end());

    const auto run = run_command(args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    // Copied out now, as is the state check that follows, because library_reports resets the
    // simulator. Nothing is cleared on this side, so a query sent before the setting would appear
    // as an extra report and break the equality.
    const std::vector<Bytes> written = hidsim::written_reports(mouse);
    c.check(hidsim::mouse(mouse).state);
    // Nothing read before, nothing written besides.
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written, library_reports(c));
}

INSTANTIATE_TEST_SUITE_P(Set, SetCommand, testing::ValuesIn(SET_CASES),
                         [](const testing::TestParamInfo<SetCase>& info) {
                             return std::string{info.param.name};
                         });

// Unlike in SetCase, args holds the whole command line including "set", since some cases put the
// device selector before the setting.
struct RefusedCase {
    const char* name;
    std::uint16_t product_id;
    std::vector<std::string> args;
    // 1 when the device or library refuses the request, 2 when the command line itself is wrong,
    // as with an unknown zone name.
    int status;
    std::string err;
};

const std::string NOT_SUPPORTED = "Error: device reports the command is not supported\n";

// The choice of error matters as much as the refusal. Naming a zone on a model without lighting
// gives the not-supported error, not the unknown-zone one. A selector with no record, 1532:ffff,
// is told apart from 1532:007d, a known model that is not plugged in.
const std::vector<RefusedCase> REFUSED_CASES{
    {"PollingWithoutPolling", VIPER_MINI_SE, {"set", "polling", "1000"}, 1, NOT_SUPPORTED},
    {"BrightnessWithoutLighting", VIPER_MINI_SE, {"set", "brightness", "10"}, 1, NOT_SUPPORTED},
    {"ZoneWithoutLighting", VIPER_MINI_SE, {"set", "effect", "spectrum", "--zone", "logo"}, 1, NOT_SUPPORTED},
    {"EffectTheRecordLacks", NAGA_TRINITY, {"set", "effect", "spectrum"}, 1, NOT_SUPPORTED},
    {"ThresholdWithoutBattery", DEATHADDER_V2, {"set", "threshold", "10"}, 1, NOT_SUPPORTED},
    {"IdleWithoutIdle", DEATHADDER_V2, {"set", "idle", "300"}, 1, NOT_SUPPORTED},
    {"DpiWithoutDpi", OROCHI_2011, {"set", "dpi", "800"}, 1, NOT_SUPPORTED},
    {"StagesWithoutDpi", OROCHI_2011, {"set", "stages", "800"}, 1, NOT_SUPPORTED},
    {"DpiBelowTheRecord",
     DEATHADDER_V2,
     {"set", "dpi", "50"},
     1,
     "Error: invalid argument: DPI out of range for this device\n"},
    {"TooManyStages",
     DEATHADDER_V2,
     {"set", "stages", "400,500,600,700,800,900"},
     1,
     "Error: invalid argument: stage count out of range\n"},
    {"IdleBelowTheRecord",
     DEATHADDER_V2_PRO,
     {"set", "idle", "30"},
     1,
     "Error: invalid argument: idle seconds out of range\n"},
    {"UnknownZone",
     DEATHADDER_V2,
     {"set", "brightness", "5", "--zone", "wheel"},
     2,
     "--zone: unknown zone 'wheel'; this device has Logo, Scroll\nRun with --help for more information.\n"},
    {"UnknownZoneListsEveryZone",
     LANCEHEAD_TE,
     {"set", "effect", "spectrum", "--zone", "logo2"},
     2,
     "--zone: unknown zone 'logo2'; this device has Logo, Scroll, Left, Right\nRun with --help for more "
     "information.\n"},
    {"UnsupportedSelector",
     DEATHADDER_V2,
     {"set", "-d", "1532:ffff", "dpi", "800"},
     1,
     "Error: device 1532:ffff is not yet supported by vexil-hid\n"},
    {"AbsentSelector",
     DEATHADDER_V2,
     {"set", "-d", "1532:007d", "dpi", "800"},
     1,
     "Error: no Razer device with VID:PID 1532:007d found on this system\n"},
};

class SetRefused : public testing::TestWithParam<RefusedCase> {
protected:
    void SetUp() override { hidsim::reset(); }
    void TearDown() override { hidsim::reset(); }
};

TEST_P(SetRefused, WritesNothing) {
    const RefusedCase& c = GetParam();
    // The mouse is present and answers normally, so the refusal comes from its record or from the
    // arguments, not from a simulated fault.
    hidsim::add_mouse(sim_mouse(c.product_id));
    const auto run = run_command(c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
    // Looks at the reports of all simulated mice, so a selector error must not fall back to the
    // mouse that is present.
    EXPECT_TRUE(hidsim::written_reports().empty());
}

INSTANTIATE_TEST_SUITE_P(Set, SetRefused, testing::ValuesIn(REFUSED_CASES),
                         [](const testing::TestParamInfo<RefusedCase>& info) {
                             return std::string{info.param.name};
                         });

TEST(SetDeviceError, FailureMidCommandExitsOneWithTheMessage) {
    struct Case {
        const char* name;
        // Changes the config before the mouse is added. The cases cover separate points of the
        // exchange: opening, writing, the length of the reply and the status it carries.
        std::function<void(hidsim::MouseConfig&)> fault;
        std::string err;
    };
    for (const Case& c : {
             Case{"Vanished", [](hidsim::MouseConfig& m) { m.faults.write_error = "No such device"; },
                  "Error: Razer device disconnected\n"},
             Case{"CommandFailed", [](hidsim::MouseConfig& m) { m.faults.status = 0x03; },
                  "Error: device reported the command failed\n"},
             Case{"ShortReply", [](hidsim::MouseConfig& m) { m.faults.read_length = 40; },
                  "Error: short HID read: got 40 bytes, expected 90\n"},
             Case{"RefusedOpen", [](hidsim::MouseConfig& m) { m.faults.open_error = "Permission denied"; },
                  "Error: " + vexil::DeviceError::permission_denied().message() + "\n"},
         }) {
        // Needed on every pass, since otherwise the faulty mouse of the previous case would still
        // be listed and could be the one opened.
        hidsim::reset();
        hidsim::MouseConfig mouse = sim_mouse(DEATHADDER_V2);
        c.fault(mouse);
        hidsim::add_mouse(std::move(mouse));
        const auto run = run_command({"set", "dpi", "1000"});
        EXPECT_EQ(run.status, 1) << c.name;
        EXPECT_EQ(run.out, "") << c.name;
        // The expected texts show how faults are translated: a write failing with "No such device"
        // is reported as a disconnect, and a 40-byte read as short of the expected 90.
        EXPECT_EQ(run.err, c.err) << c.name;
    }
    hidsim::reset();
}

TEST(SetDeviceError, NoMouseExitsOneWithTheLibrarysMessage) {
    hidsim::reset();
    const auto run = run_command({"set", "dpi", "1000"});
    EXPECT_EQ(run.status, 1);
    // Without a selector there is no product to name, so the message carries 0000 as the product
    // id.
    EXPECT_EQ(run.err, "Error: no Razer device with VID:PID 1532:0000 found on this system\n");
}

}  // namespace

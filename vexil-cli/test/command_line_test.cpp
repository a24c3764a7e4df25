// The command line parsed in-process: what each subcommand records, and
// every malformed value refused as a usage error.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_line_fixture.hpp"

namespace {

using vexil::cli::test::describe;
using vexil::cli::test::parse;
using vexil::cli::test::Parsed;
using vexil::cli::test::UsageCase;
using vexil::cli::test::UsageError;
using vexil::cli::test::ValidCase;
using vexil::cli::test::ValidCommandLine;

// Checks the parser from tables. A row of the first suite pairs an accepted argument list with the
// exact text describe gives for the command, and a row of the second pairs a refused list with a
// fragment of its message. Both suites also fix what is printed: nothing at all for an accepted
// line, and only stderr for a refused one. To cover a new option, add rows to the tables; the test
// bodies need no change unless a new kind of result is to be checked. Two plain tests at the end
// cover help and version.
TEST_P(ValidCommandLine, RecordsTheCommand) {
    const Parsed parsed = parse(GetParam().args);
    // Stops the test on a refusal, since the lines below dereference the result; the parser's
    // message is shown as the reason.
    ASSERT_TRUE(parsed.result) << parsed.err;
    // The whole text is compared, so a device, zone or flag that was set without being asked for
    // fails the row as surely as a wrong value does.
    EXPECT_EQ(describe(parsed.result->command), GetParam().command);
    EXPECT_EQ(parsed.result->verbose, GetParam().verbose);
    // Accepting a command prints nothing, so a stray notice or warning from the parser fails here.
    EXPECT_EQ(parsed.out, "");
    EXPECT_EQ(parsed.err, "");
}

// Shared by the effect rows. It is lower case because text prints colours that way, even where the
// row passes FF0000.
const std::string RED = "color=ff0000";
// What describe shows when an effect has no second colour: the field is still printed, as zeros.
const std::string NO_COLOR2 = "color2=000000";

// The rows fix defaults and normalised values as well as plain parsing. One DPI value fills both
// axes, so "800" gives 800x800, and "0800" is decimal 800, not octal. "0x1532:0X00A6" becomes
// 1532:00a6. Without --active the first stage is active, counting from 1. A reactive effect
// without --speed gets 2, while effects that take no speed show 0. Verbosity adds up on both sides
// of the subcommand: -v before info and -vv after it make 3, and a very long run of v ends at 255.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, ValidCommandLine,
    testing::Values(
        ValidCase{"List", {"list"}, "list json=false"},
        ValidCase{"ListJson", {"list", "--json"}, "list json=true"},
        ValidCase{"Info", {"info"}, "info json=false device=none"},
        ValidCase{"InfoJsonDeviceVerbose",
                  {"-v", "info", "--json", "-d", "0x1532:0X00A6", "-vv"},
                  "info json=true device=1532:00a6",
                  3},
        ValidCase{"VerboseCapped",
                  {"-vvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvv"
                   "vvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvv"
                   "vvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvv"
                   "vvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvv",
                   "list"},
                  "list json=false",
                  255},
        ValidCase{"DpiBothAxes", {"set", "dpi", "800"}, "set dpi 800x800 device=none"},
        ValidCase{"DpiEachAxis", {"set", "dpi", "800", "1200"}, "set dpi 800x1200 device=none"},
        ValidCase{"DpiLeadingZeroIsDecimal", {"set", "dpi", "0800"}, "set dpi 800x800 device=none"},
        ValidCase{"DeviceBeforeSetting",
                  {"set", "-d", "1532:0084", "dpi", "800"},
                  "set dpi 800x800 device=1532:0084"},
        ValidCase{"DeviceAfterSetting",
                  {"set", "dpi", "800", "--device", "1532:0084"},
                  "set dpi 800x800 device=1532:0084"},
        ValidCase{"StagesActiveDefault",
                  {"set", "stages", "400,800x900,1600"},
                  "set stages 400x400,800x900,1600x1600,active=1 device=none"},
        ValidCase{"StagesActiveLast",
                  {"set", "stages", "400,800", "--active", "2"},
                  "set stages 400x400,800x800,active=2 device=none"},
        ValidCase{"Polling", {"set", "polling", "125"}, "set polling 125 device=none"},
        ValidCase{"BrightnessFirstZone", {"set", "brightness", "0"}, "set brightness 0 zone=- device=none"},
        ValidCase{"BrightnessNamedZone",
                  {"set", "brightness", "255", "--zone", "SCROLL"},
                  "set brightness 255 zone=SCROLL device=none"},
        ValidCase{"EffectOff",
                  {"set", "effect", "off"},
                  "set effect kind=0 color=000000 " + NO_COLOR2 + " speed=0 zone=- device=none"},
        ValidCase{"EffectStatic",
                  {"set", "effect", "static", "--color", "FF0000"},
                  "set effect kind=1 " + RED + " " + NO_COLOR2 + " speed=0 zone=- device=none"},
        ValidCase{"EffectSpectrum",
                  {"set", "effect", "spectrum", "--zone", "logo"},
                  "set effect kind=2 color=000000 " + NO_COLOR2 + " speed=0 zone=logo device=none"},
        ValidCase{"EffectBreathRandom",
                  {"set", "effect", "breath-random"},
                  "set effect kind=3 color=000000 " + NO_COLOR2 + " speed=0 zone=- device=none"},
        ValidCase{"EffectBreathSingle",
                  {"set", "effect", "breath-single", "--color", "ff0000"},
                  "set effect kind=4 " + RED + " " + NO_COLOR2 + " speed=0 zone=- device=none"},
        ValidCase{"EffectBreathDual",
                  {"set", "effect", "breath-dual", "--color", "ff0000", "--color2", "00a0Fe"},
                  "set effect kind=5 " + RED + " color2=00a0fe speed=0 zone=- device=none"},
        ValidCase{"EffectReactiveDefaultSpeed",
                  {"set", "effect", "reactive", "--color", "ff0000"},
                  "set effect kind=6 " + RED + " " + NO_COLOR2 + " speed=2 zone=- device=none"},
        ValidCase{"EffectReactiveSpeed",
                  {"set", "effect", "reactive", "--color", "ff0000", "--speed", "4"},
                  "set effect kind=6 " + RED + " " + NO_COLOR2 + " speed=4 zone=- device=none"},
        ValidCase{"Idle", {"set", "idle", "900"}, "set idle 900 device=none"},
        ValidCase{"ThresholdLowest", {"set", "threshold", "5"}, "set threshold 5 device=none"},
        ValidCase{"ThresholdHighest", {"set", "threshold", "25"}, "set threshold 25 device=none"},
        ValidCase{
            "Probe", {"probe", "1532:00E0"}, "probe 1532:00e0 name=- like=- max_dpi=- save=false json=false"},
        ValidCase{"ProbeEveryOption",
                  {"probe", "1532:00e0", "--name", "Razer New", "--like", "RAZER VIPER", "--max-dpi", "26000",
                   "--json"},
                  "probe 1532:00e0 name=Razer New like=Razer Viper max_dpi=26000 save=false json=true"},
        ValidCase{"ProbeLikeByIds",
                  {"probe", "1532:00e0", "--like", "1532:0085", "--max-dpi", "100"},
                  "probe 1532:00e0 name=- like=Razer Basilisk V2 max_dpi=100 save=false json=false"},
        ValidCase{"ProbeSave",
                  {"probe", "1532:00e0", "--save"},
                  "probe 1532:00e0 name=- like=- max_dpi=- save=true json=false"},
        ValidCase{"Forget", {"forget", "1532:00E0"}, "forget 1532:00e0"}),
    [](const testing::TestParamInfo<ValidCase>& info) { return std::string{info.param.name}; });

// Runs once for each refused argument list. The three checks below it fix the contract a calling
// script sees: a status of its own for usage errors, a clean stdout and a reason on stderr.
TEST_P(UsageError, ExitsTwoWithTheReason) {
    const Parsed parsed = parse(GetParam().args);
    // Must stop the test when the line was accepted, because error() may not be read from a result
    // that holds a command.
    ASSERT_FALSE(parsed.result);
    // Usage errors have status 2, apart from the 0 that help and version give through the same
    // error side of the result.
    EXPECT_EQ(parsed.result.error(), 2);
    EXPECT_EQ(parsed.out, "");
    // Only a fragment has to appear, so a row can quote the part that matters and leave the
    // surrounding wording free. The full stderr text is shown when the fragment is missing.
    EXPECT_NE(parsed.err.find(GetParam().message), std::string::npos) << parsed.err;
}

// Rows cover missing words, malformed values, ranges and options that do not fit together. Range
// rows sit just outside the limits: DPI 65536 against a top of 65535, thresholds 4 and 26 against
// 5 to 25. A number too long for any integer type is still reported as out of range, not as
// malformed. The upper limit of --active is the length of the list, so two stages allow 1 to 2. In
// "400,800x" the second stage has an empty Y, hence the '' in its message. Effects refuse options
// they do not use as well as lacking ones they need.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, UsageError,
    testing::Values(
        UsageCase{"NoSubcommand", {}, "A subcommand is required"},
        UsageCase{"UnknownSubcommand", {"frobnicate"}, "A subcommand is required"},
        UsageCase{"SetWithoutSetting", {"set"}, "A subcommand is required"},
        UsageCase{
            "VerboseWithValue", {"--verbose=5", "list"}, "verbose was given a disallowed flag override"},
        UsageCase{"ListTakesNoDevice", {"list", "--device", "1532:0084"}, "--device"},
        UsageCase{"DeviceNoColon",
                  {"info", "--device", "1532"},
                  "invalid --device: invalid argument: expected VID:PID"},
        UsageCase{"DeviceNotHex",
                  {"set", "-d", "1532:zz", "dpi", "800"},
                  "invalid --device: invalid argument: expected hex VID:PID"},
        UsageCase{"ProbeWithoutIds", {"probe"}, "VID:PID is required"},
        UsageCase{"ProbeIdsNotHex", {"probe", "1532:zz"}, "expected hex VID:PID"},
        UsageCase{"ProbeLikeUnknown",
                  {"probe", "1532:00e0", "--like", "Razer Nothing"},
                  "--like: 'Razer Nothing' is no model Vexil knows (a model name or VID:PID)"},
        UsageCase{"ProbeLikeUncataloguedIds", {"probe", "1532:00e0", "--like", "1532:00e1"}, "is no model"},
        UsageCase{"ProbeMaxDpiTooLow",
                  {"probe", "1532:00e0", "--max-dpi", "99"},
                  "--max-dpi: '99' is not in the range 100 to 45000"},
        UsageCase{"ProbeMaxDpiTooHigh", {"probe", "1532:00e0", "--max-dpi", "45001"}, "is not in the range"},
        UsageCase{"ForgetWithoutIds", {"forget"}, "VID:PID is required"},
        UsageCase{"ForgetIdsNotHex", {"forget", "mouse"}, "expected VID:PID"},
        UsageCase{"DpiMissing", {"set", "dpi"}, "X is required"},
        UsageCase{"DpiNotANumber", {"set", "dpi", "abc"}, "X: 'abc' is not a decimal number"},
        UsageCase{"DpiNegative", {"set", "dpi", "-5"}, "X: '-5' is not a decimal number"},
        UsageCase{"DpiHex", {"set", "dpi", "0x320"}, "X: '0x320' is not a decimal number"},
        UsageCase{"DpiExponent", {"set", "dpi", "8e2"}, "X: '8e2' is not a decimal number"},
        UsageCase{"DpiTooBig", {"set", "dpi", "65536"}, "X: '65536' is not in the range 0 to 65535"},
        UsageCase{"DpiHuge", {"set", "dpi", "99999999999999999999999"}, "is not in the range"},
        UsageCase{"DpiYNotANumber", {"set", "dpi", "800", "8OO"}, "Y: '8OO' is not a decimal number"},
        UsageCase{"DpiThirdValue", {"set", "dpi", "800", "800", "800"}, "800"},
        UsageCase{"StagesEmptyItem", {"set", "stages", "400,,800"}, "LIST: '400,,800' has an empty stage"},
        UsageCase{"StagesTrailingComma", {"set", "stages", "400,"}, "has an empty stage"},
        UsageCase{
            "StagesBadPair", {"set", "stages", "400,800x"}, "LIST: stage 2: '' is not a decimal number"},
        UsageCase{"StagesUppercaseX", {"set", "stages", "800X800"}, "is not a decimal number"},
        UsageCase{"StagesActiveZero",
                  {"set", "stages", "400,800", "--active", "0"},
                  "--active: '0' is not in the range 1 to 2"},
        UsageCase{"StagesActiveBeyondList",
                  {"set", "stages", "400,800", "--active", "3"},
                  "--active: '3' is not in the range 1 to 2"},
        UsageCase{
            "PollingUnknownRate", {"set", "polling", "250"}, "RATE: '250' is not one of 125, 500, 1000"},
        UsageCase{
            "BrightnessTooHigh", {"set", "brightness", "256"}, "LEVEL: '256' is not in the range 0 to 255"},
        UsageCase{"BrightnessZoneMissingValue", {"set", "brightness", "10", "--zone"}, "--zone"},
        UsageCase{"EffectUnknown",
                  {"set", "effect", "rainbow"},
                  "EFFECT: 'rainbow' is not one of off, static, spectrum, breath-random, breath-single, "
                  "breath-dual, reactive"},
        UsageCase{
            "EffectNameCase", {"set", "effect", "Static", "--color", "ff0000"}, "'Static' is not one of"},
        UsageCase{"ColorFiveDigits",
                  {"set", "effect", "static", "--color", "12345"},
                  "--color: '12345' is not a colour as 6 hex digits RRGGBB"},
        UsageCase{"ColorWithHash", {"set", "effect", "static", "--color", "#ff0000"}, "--color: '#ff0000'"},
        UsageCase{"ColorNotHex", {"set", "effect", "static", "--color", "gg0000"}, "--color: 'gg0000'"},
        UsageCase{"Color2Malformed",
                  {"set", "effect", "breath-dual", "--color", "ff0000", "--color2", "00ff00ff"},
                  "--color2: '00ff00ff'"},
        UsageCase{"StaticWithoutColor", {"set", "effect", "static"}, "EFFECT: static needs --color"},
        UsageCase{"DualWithoutSecondColor",
                  {"set", "effect", "breath-dual", "--color", "ff0000"},
                  "EFFECT: breath-dual needs --color2"},
        UsageCase{
            "OffWithColor", {"set", "effect", "off", "--color", "ff0000"}, "EFFECT: off takes no --color"},
        UsageCase{"SingleWithSecondColor",
                  {"set", "effect", "breath-single", "--color", "ff0000", "--color2", "00ff00"},
                  "EFFECT: breath-single takes no --color2"},
        UsageCase{"SpectrumWithSpeed",
                  {"set", "effect", "spectrum", "--speed", "2"},
                  "EFFECT: spectrum takes no --speed"},
        UsageCase{"SpeedTooLow",
                  {"set", "effect", "reactive", "--color", "ff0000", "--speed", "0"},
                  "--speed: '0' is not in the range 1 to 4"},
        UsageCase{"SpeedTooHigh",
                  {"set", "effect", "reactive", "--color", "ff0000", "--speed", "5"},
                  "--speed: '5' is not in the range 1 to 4"},
        UsageCase{"IdleNotANumber", {"set", "idle", "ten"}, "SECONDS: 'ten' is not a decimal number"},
        UsageCase{"ThresholdTooLow", {"set", "threshold", "4"}, "PERCENT: '4' is not in the range 5 to 25"},
        UsageCase{
            "ThresholdTooHigh", {"set", "threshold", "26"}, "PERCENT: '26' is not in the range 5 to 25"},
        UsageCase{
            "ThresholdPercentSign", {"set", "threshold", "15%"}, "PERCENT: '15%' is not a decimal number"},
        UsageCase{"ZoneOnDpi", {"set", "dpi", "800", "--zone", "logo"}, "--zone"}),
    [](const testing::TestParamInfo<UsageCase>& info) { return std::string{info.param.name}; });

// Help and version belong to every subcommand, on stdout with status 0.
TEST(CommandLine, HelpAndVersionOnEverySubcommand) {
    // The empty list is the program itself with no subcommand, and the two-word entries reach the
    // settings below set. Settings such as dpi are listed without their required value, so the
    // flags have to work before missing arguments are reported.
    const std::vector<std::vector<std::string>> subcommands{
        {},
        {"list"},
        {"info"},
        {"set"},
        {"set", "dpi"},
        {"set", "stages"},
        {"set", "polling"},
        {"set", "brightness"},
        {"set", "effect"},
        {"set", "idle"},
        {"set", "threshold"},
    };
    // A failed ASSERT inside the helper leaves only the helper, so the remaining subcommands are
    // still checked.
    for (const auto& subcommand : subcommands) vexil::cli::test::expect_help_and_version(subcommand);
}

TEST(CommandLine, TopLevelHelpListsEverySubcommand) {
    const Parsed parsed = parse({"--help"});
    for (const char* subcommand : {"list", "info", "set"}) {
        // The two spaces before the name and the one after it match an entry in the list of
        // subcommands; a bare search for "list" or "set" could be satisfied by a word in some
        // description.
        EXPECT_NE(parsed.out.find(std::string{"  "} + subcommand + " "), std::string::npos) << parsed.out;
    }
}

}  // namespace

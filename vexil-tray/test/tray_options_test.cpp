// The tray's command line: thresholds, device, autostart, usage errors.
#include "tray_options.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>
#include <vexil/program.hpp>

namespace {

using vexil::DeviceSelector;
using vexil::tray::parse_tray_options;

// One command line with the values it must give. The arguments leave out the program name, which
// the test puts in front.
struct Accepted {
    const char* name;
    std::vector<std::string> arguments;
    std::uint8_t warn;
    std::uint8_t critical;
    std::optional<DeviceSelector> selector;
    std::optional<bool> autostart;
    // The options to pass on in normalised spelling, in the form set_autostart takes them.
    std::vector<std::string> carried;
};

class TrayOptionsAccepted : public testing::TestWithParam<Accepted> {};

TEST_P(TrayOptionsAccepted, GivesTheValues) {
    const Accepted& c = GetParam();
    std::vector<std::string> arguments{"vexil-tray"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    std::ostringstream out;
    std::ostringstream err;
    const auto options = parse_tray_options(arguments, out, err);
    // On refusal this prints the parser's own message and stops before options is dereferenced.
    ASSERT_TRUE(options.has_value()) << err.str();
    EXPECT_EQ(options->thresholds.warn, c.warn);
    EXPECT_EQ(options->thresholds.critical, c.critical);
    EXPECT_EQ(options->selector, c.selector);
    EXPECT_EQ(options->autostart, c.autostart);
    EXPECT_EQ(options->carried, c.carried);
    // An accepted command line must leave stderr empty, so a stray warning fails the test as well.
    EXPECT_EQ(err.str(), "");
}

// Values may follow a space or an equals sign, but are carried in the equals form. Only what was
// given is carried: the defaults 15 and 5 are left out, while an explicit critical of 0 is kept,
// or the next start would fall back to 5. Neither --autostart nor -v is carried. The device 0x1532
// : 0xA6 loses its prefixes and spaces and is padded to four lower-case digits, 1532:00a6.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrayOptionsAccepted,
    testing::Values(
        Accepted{"Defaults", {}, 15, 5, std::nullopt, std::nullopt, {}},
        Accepted{"Thresholds",
                 {"--warn", "30", "--critical=10"},
                 30,
                 10,
                 std::nullopt,
                 std::nullopt,
                 {"--warn=30", "--critical=10"}},
        Accepted{"CriticalOff", {"--critical", "0"}, 15, 0, std::nullopt, std::nullopt, {"--critical=0"}},
        Accepted{"WarnAtTheTop",
                 {"--warn", "100", "--critical", "99"},
                 100,
                 99,
                 std::nullopt,
                 std::nullopt,
                 {"--warn=100", "--critical=99"}},
        // The device is carried in one spelling, whatever was typed.
        Accepted{"DeviceNormalised",
                 {"-d", "0x1532 : 0xA6"},
                 15,
                 5,
                 DeviceSelector{0x1532, 0x00a6},
                 std::nullopt,
                 {"--device=1532:00a6"}},
        Accepted{"AutostartOnCarriesTheOthers",
                 {"--autostart", "on", "--warn", "20", "-v"},
                 20,
                 5,
                 std::nullopt,
                 true,
                 {"--warn=20"}},
        Accepted{"AutostartOff", {"--autostart=off"}, 15, 5, std::nullopt, false, {}}),
    [](const testing::TestParamInfo<Accepted>& info) { return info.param.name; });

// A command line that must be turned down. Short messages only check that the offending option is
// named, longer ones pin the wording and the numbers in it.
struct Refused {
    const char* name;
    std::vector<std::string> arguments;
    const char* message;  // what is printed on stderr, or a part of it
};

class TrayOptionsRefused : public testing::TestWithParam<Refused> {};

TEST_P(TrayOptionsRefused, IsAUsageError) {
    const Refused& c = GetParam();
    std::vector<std::string> arguments{"vexil-tray"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    std::ostringstream out;
    std::ostringstream err;
    const auto options = parse_tray_options(arguments, out, err);
    ASSERT_FALSE(options.has_value());
    // The error value is the exit code itself, not a description; the description goes to stderr.
    EXPECT_EQ(options.error(), vexil::program::USAGE_ERROR);
    EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    // Nothing may reach stdout, where a script reading the output would take it for a result.
    EXPECT_EQ(out.str(), "");
}

// Critical must be strictly below warn, and is compared with the warn in force: 15 alone is
// refused because it equals the default, and the message quotes 15 or the 20 that was typed. Only
// 0 is exempt, as the off switch, so -1 is still refused. The negative numbers also show that a
// word starting with a dash is taken as the option's value and not as another option.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrayOptionsRefused,
    testing::Values(Refused{"WarnZero", {"--warn", "0"}, "--warn"},
                    Refused{"WarnAbove100", {"--warn", "101"}, "--warn"},
                    // Named as typed: neither wrapped to 44 nor clamped to 255.
                    Refused{"WarnFarAbove", {"--warn", "300"}, "--warn must be from 1 to 100 (got 300)"},
                    Refused{"WarnNegative", {"--warn", "-5"}, "--warn must be from 1 to 100 (got -5)"},
                    Refused{"WarnNotANumber", {"--warn", "low"}, "--warn"},
                    Refused{"CriticalEqualToWarn", {"--critical", "15"}, "--critical"},
                    Refused{"CriticalAboveWarn", {"--warn", "10", "--critical", "20"}, "--critical"},
                    Refused{"CriticalNegative",
                            {"--critical", "-1"},
                            "--critical must be below --warn (15), or 0 to turn it off (got -1)"},
                    Refused{"CriticalFarAbove",
                            {"--warn", "20", "--critical", "1000"},
                            "--critical must be below --warn (20), or 0 to turn it off (got 1000)"},
                    Refused{"BadDevice", {"--device", "razer"}, "invalid --device"},
                    Refused{"AutostartWord", {"--autostart", "yes"}, "--autostart"},
                    Refused{"Unknown", {"--colour"}, "--colour"}),
    [](const testing::TestParamInfo<Refused>& info) { return info.param.name; });

// Both flags end the program without being errors: there are no options to run with, yet the exit
// code is 0 and the text goes to stdout. Callers therefore have to leave with error() and not
// assume a failure.
TEST(TrayOptions, HelpAndVersionLeaveWithZero) {
    for (const char* flag : {"--help", "--version"}) {
        std::ostringstream out;
        std::ostringstream err;
        const auto options = parse_tray_options({"vexil-tray", flag}, out, err);
        ASSERT_FALSE(options.has_value()) << flag;
        EXPECT_EQ(options.error(), 0) << flag;
        EXPECT_NE(out.str().find("vexil-tray"), std::string::npos) << flag;
    }
}

}  // namespace

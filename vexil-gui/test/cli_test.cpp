// The command line of the built vexil-gui, run as a child process. Every run
// has no display, so a run that wrongly went on to open a window fails with
// the shell's "Error: " line and status 1 instead of hanging.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "child_process.hpp"

namespace {

using vexil::test::Outcome;

// Runs the binary with args, plus the given changes to the environment
// (from which the harness removes the display and the logger's variables).
Outcome run(const std::vector<std::string>& args, const vexil::test::EnvChanges& changes = {}) {
    // The changes are handed over through the options, so the test process's own environment is
    // left as it is.
    vexil::test::RunOptions options;
    options.env = changes;
    return vexil::test::run_program(VEXIL_GUI_BINARY, args, options);
}

std::string describe(const std::vector<std::string>& args) {
    // Supplies the program name, so a failure message shows the command line that was run.
    return vexil::test::describe("vexil-gui", args);
}

TEST(Cli, HelpGoesToStdoutWithTheOptionTexts) {
    for (const char* flag : {"--help", "-h"}) {
        const Outcome outcome = run({flag});
        EXPECT_EQ(outcome.status, 0) << flag;
        EXPECT_EQ(outcome.err, "") << flag;
        for (const char* text : {"vexil-gui", "Razer mouse configurator", "--verbose", "--device VID:PID",
                                 "--version", "Increase log verbosity. -v info, -vv debug, -vvv trace",
                                 "Target a specific device as `VID:PID` in hex (e.g. `1532:00a3`)"}) {
            // Each text is searched for separately, which leaves layout and order free. A text
            // broken across two lines would not be found, though.
            EXPECT_NE(outcome.out.find(text), std::string::npos) << flag << " lacks " << text << ":\n"
                                                                 << outcome.out;
        }
    }
}

TEST(Cli, VersionPrintsNameAndRevisionText) {
    // "<rev7> (<rev12>, built <UTC time>)", 55 characters, after the name.
    const std::regex form{
        R"(vexil-gui (([0-9a-f]{7}) \(([0-9a-f]{12}), built \d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\+00:00\))\n)"};
    for (const char* flag : {"--version", "-V"}) {
        // The value after --device has no colon and would normally end the run with status 2.
        // Status 0 shows that the version request is answered before the selector is looked at.
        const Outcome outcome = run({flag, "--device", "not-even-parsed"});
        EXPECT_EQ(outcome.status, 0) << flag;
        EXPECT_EQ(outcome.err, "") << flag;
        // The match refers into outcome.out instead of copying it, so outcome has to stay alive
        // while the groups are read.
        std::smatch match;
        ASSERT_TRUE(std::regex_match(outcome.out, match, form)) << flag << ": " << outcome.out;
        // Group 1 is everything after the name: 7 digits, 2 for " (", 12 digits, 8 for ", built ",
        // 25 for the time with its offset and 1 for ")", which makes 55.
        EXPECT_EQ(match[1].length(), 55);
        EXPECT_EQ(match[3].str().substr(0, 7), match[2].str()) << "both parts show one revision";
    }
}

struct UsageCase {
    const char* name;
    std::vector<std::string> args;
};

class CliUsageError : public testing::TestWithParam<UsageCase> {};

// Mistakes the option parser itself detects. They share status 2 with a bad selector, but the
// message points to --help, whereas a bad selector yields a single fixed line.
TEST_P(CliUsageError, ExitsTwoWithTheParsersMessage) {
    const Outcome outcome = run(GetParam().args);
    EXPECT_EQ(outcome.status, 2) << describe(GetParam().args) << "\n" << outcome.err;
    EXPECT_EQ(outcome.out, "");
    EXPECT_NE(outcome.err.find("--help"), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.err.find("Error: "), std::string::npos) << "no window was attempted: " << outcome.err;
}

// DeviceTwice uses two well-formed selectors, so the repetition alone is the error. An empty value
// after "--device=" is also rejected here, while ":00a3" gets past the parser and fails later as a
// selector.
INSTANTIATE_TEST_SUITE_P(
    Cli, CliUsageError,
    testing::Values(UsageCase{"UnknownLongOption", {"--bogus"}}, UsageCase{"UnknownShortOption", {"-x"}},
                    UsageCase{"Positional", {"extra"}}, UsageCase{"VerboseWithValue", {"--verbose=5"}},
                    UsageCase{"MissingDeviceValue", {"--device"}},
                    UsageCase{"MissingShortDeviceValue", {"-v", "-d"}},
                    UsageCase{"EmptyDeviceValue", {"--device="}},
                    UsageCase{"DeviceTwice", {"-d", "1532:00a3", "-d", "1532:00a4"}}),
    [](const testing::TestParamInfo<UsageCase>& info) { return std::string{info.param.name}; });

struct SelectorCase {
    const char* name;
    std::vector<std::string> args;
    // The part of the message after the fixed prefix. It is a view, so it must refer to text that
    // outlives the case, as the constants below do.
    std::string_view reason;
};

class CliBadSelector : public testing::TestWithParam<SelectorCase> {};

TEST_P(CliBadSelector, ExitsTwoBeforeAnyWindow) {
    const Outcome outcome = run(GetParam().args);
    EXPECT_EQ(outcome.status, 2) << describe(GetParam().args);
    EXPECT_EQ(outcome.out, "");
    // Exactly the one line: a window attempt would have added "Error: ...".
    EXPECT_EQ(outcome.err, "invalid --device: invalid argument: " + std::string{GetParam().reason} + "\n");
}

// The first reason is for a value with no colon at all, such as "1532". Once there is a colon, a
// half that is not a 16-bit hex number gives the second, as in "1532:zz".
constexpr std::string_view NO_COLON = "expected VID:PID";
constexpr std::string_view NOT_HEX = "expected hex VID:PID";

// VendorOverflow is 10000 in hex, or 65536, one above the largest 16-bit value. SecondColon gets
// the hex reason because a colon is present and one half then contains the other colon.
// NegativeVendor is written with "=" so that the leading dash stays attached to the option's
// value.
INSTANTIATE_TEST_SUITE_P(
    Cli, CliBadSelector,
    testing::Values(SelectorCase{"NoColon", {"--device", "1532"}, NO_COLON},
                    SelectorCase{"NoColonShort", {"-d", "1532"}, NO_COLON},
                    SelectorCase{"NoColonAttached", {"--device=1532"}, NO_COLON},
                    SelectorCase{"NoColonAfterVerbosity", {"-vvv", "-d", "1532"}, NO_COLON},
                    SelectorCase{"BadProductDigits", {"--device", "1532:zz"}, NOT_HEX},
                    SelectorCase{"EmptyVendor", {"--device", ":00a3"}, NOT_HEX},
                    SelectorCase{"EmptyProduct", {"--device", "1532:"}, NOT_HEX},
                    SelectorCase{"VendorOverflow", {"--device", "10000:00a3"}, NOT_HEX},
                    SelectorCase{"SecondColon", {"--device", "1532:00a3:01"}, NOT_HEX},
                    SelectorCase{"NegativeVendor", {"--device=-1:00a3"}, NOT_HEX},
                    SelectorCase{"PrefixOnly", {"--device", "0x:00a3"}, NOT_HEX},
                    SelectorCase{"SpaceInside", {"--device", "15 32:00a3"}, NOT_HEX}),
    [](const testing::TestParamInfo<SelectorCase>& info) { return std::string{info.param.name}; });

struct ShellCase {
    const char* name;
    std::vector<std::string> args;
};

class CliWithoutDisplay : public testing::TestWithParam<ShellCase> {};

// Valid command lines get as far as the window, which fails without a display.
TEST_P(CliWithoutDisplay, ReportsTheShellFailureWithStatusOne) {
    const Outcome outcome = run(GetParam().args);
    EXPECT_EQ(outcome.status, 1) << describe(GetParam().args);
    EXPECT_EQ(outcome.out, "");
    // The error must open the output, so this also requires that nothing is logged ahead of it,
    // even in the Verbose case.
    EXPECT_TRUE(outcome.err.starts_with("Error: ")) << outcome.err;
    EXPECT_TRUE(outcome.err.ends_with("\n"));
    EXPECT_EQ(outcome.err.find("invalid --device"), std::string::npos) << outcome.err;
}

// These selectors mark what is accepted: 0x in either case, upper-case digits and spaces around
// each half, though not inside one as in SpaceInside. "0:0" shows that a selector need not name a
// known model to pass. Verbose asks for more than the three levels in the help text and is still
// valid.
INSTANTIATE_TEST_SUITE_P(Cli, CliWithoutDisplay,
                         testing::Values(ShellCase{"NoArguments", {}},
                                         ShellCase{"Selector", {"--device", "1532:00a3"}},
                                         ShellCase{"PrefixedUpperCaseSelector", {"-d", "0x1532:0X00A3"}},
                                         ShellCase{"SpacedSelector", {"-d", " 1532 : 00a3 "}},
                                         ShellCase{"UncataloguedSelector", {"-d", "0:0"}},
                                         ShellCase{"Verbose", {"-vvvvv", "--verbose"}}),
                         [](const testing::TestParamInfo<ShellCase>& info) {
                             return std::string{info.param.name};
                         });

TEST(Cli, MalformedLogDirectiveWarnsAndGoesOn) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string_view then;  // what the run still gets to
    };
    // The first case stops at the selector with status 2 and the second goes on to the window with
    // status 1, so the warnings must appear on both paths and change neither status.
    for (const Case& c :
         {Case{{"--device", "1532"}, 2, "invalid --device: invalid argument: expected VID:PID\n"},
          Case{{"--device", "1532:00a3"}, 1, "Error: "}}) {
        // Of the four comma-separated directives, the first and third are malformed, while
        // "vexil_hid=debug" and "off" are good.
        const Outcome outcome = run(c.args, {{"VEXIL_LOG", "vexil_gui=loud,vexil_hid=debug,==,off"}});
        EXPECT_EQ(outcome.status, c.status) << describe(c.args);
        for (const char* item : {"'vexil_gui=loud'", "'=='"}) {
            EXPECT_NE(outcome.err.find(item), std::string::npos) << "no warning for " << item << ":\n"
                                                                 << outcome.err;
        }
        // A search instead of an exact comparison, since the warnings share stderr with this text.
        EXPECT_NE(outcome.err.find(c.then), std::string::npos) << outcome.err;
        // One warning line per malformed directive, nothing for the good ones.
        std::istringstream lines{outcome.err};
        int warnings = 0;
        // Counts lines, not occurrences, so a single warning that named both bad directives would
        // give 1 and fail the check for 2.
        for (std::string line; std::getline(lines, line);) {
            warnings += line.find("invalid log directive") != std::string::npos ? 1 : 0;
        }
        EXPECT_EQ(warnings, 2) << outcome.err;
    }
}

}  // namespace

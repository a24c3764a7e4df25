// The options both programs share: -v counted, --device checked, and the
// exit status of a parse that ends the program.
#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>
#include <vexil/program.hpp>

namespace vexil::program {
namespace {

struct Parsed {
    int status = -1;  // -1: the parse went on
    unsigned verbose = 0;
    std::optional<DeviceSelector> device;
    std::string out;
    std::string err;
};

// A command with the shared options on itself and on one subcommand, as
// `vexil` has them.
Parsed parse(std::vector<std::string> args) {
    CLI::App command{"test", "test"};
    command.fallthrough();
    SharedOptions shared;
    shared.add_verbose(command);
    shared.add_device(command);
    CLI::App* sub = command.add_subcommand("sub", "a subcommand");
    shared.add_device(*sub);

    Parsed parsed;
    std::ostringstream out;
    std::ostringstream err;
    try {
        std::vector<std::string> reversed(args.rbegin(), args.rend());
        command.parse(reversed);
        parsed.verbose = shared.verbose();
        const auto device = shared.device(err);
        if (device) {
            parsed.device = *device;
        } else {
            parsed.status = device.error();
        }
    } catch (const CLI::ParseError& e) {
        parsed.status = finish_parse(command, e, out, err);
    }
    parsed.out = out.str();
    parsed.err = err.str();
    return parsed;
}

struct OptionCase {
    const char* name;
    std::vector<std::string> args;
    int status;
    unsigned verbose;
    std::optional<DeviceSelector> device;
    std::string err_start;
};

class SharedOptionsTest : public testing::TestWithParam<OptionCase> {};

TEST_P(SharedOptionsTest, ParsesAsBothProgramsExpect) {
    const OptionCase& c = GetParam();
    const Parsed parsed = parse(c.args);
    EXPECT_EQ(parsed.status, c.status);
    EXPECT_EQ(parsed.verbose, c.verbose);
    EXPECT_EQ(parsed.device, c.device);
    EXPECT_EQ(parsed.err.substr(0, c.err_start.size()), c.err_start) << parsed.err;
}

INSTANTIATE_TEST_SUITE_P(
    Options, SharedOptionsTest,
    testing::Values(
        OptionCase{"Nothing", {}, -1, 0, std::nullopt, ""},
        OptionCase{"VerboseCounted", {"-vvv", "-v"}, -1, 4, std::nullopt, ""},
        OptionCase{"VerboseLongForm", {"--verbose", "--verbose"}, -1, 2, std::nullopt, ""},
        OptionCase{"VerboseWithValueIsAUsageError", {"--verbose=5"}, USAGE_ERROR, 0, std::nullopt, ""},
        OptionCase{"Device", {"--device", "1532:00a6"}, -1, 0, DeviceSelector{0x1532, 0x00a6}, ""},
        OptionCase{
            "DeviceOnTheSubcommand", {"sub", "-d", "0x1532:0x84"}, -1, 0, DeviceSelector{0x1532, 0x0084}, ""},
        OptionCase{"MalformedDevice",
                   {"--device", "razer"},
                   USAGE_ERROR,
                   0,
                   std::nullopt,
                   "invalid --device: invalid argument: expected"},
        OptionCase{"EmptyDevice", {"--device", ""}, USAGE_ERROR, 0, std::nullopt, "invalid --device: "},
        OptionCase{"UnknownOption", {"--frobnicate"}, USAGE_ERROR, 0, std::nullopt, ""},
        OptionCase{"Help", {"--help"}, 0, 0, std::nullopt, ""}),
    [](const testing::TestParamInfo<OptionCase>& info) { return std::string{info.param.name}; });

TEST(SharedOptions, VerboseIsCappedAt255) {
    std::vector<std::string> args(300, "-v");
    EXPECT_EQ(parse(args).verbose, 255U);
}

TEST(SharedOptions, HelpGoesToStandardOutput) {
    const Parsed parsed = parse({"--help"});
    EXPECT_NE(parsed.out.find("--device"), std::string::npos);
    EXPECT_NE(parsed.out.find("--verbose"), std::string::npos);
    EXPECT_EQ(parsed.err, "");
}

}  // namespace
}  // namespace vexil::program

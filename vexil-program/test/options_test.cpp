// The options both programs share: -v counted, --device kept from either
// command and parsed by the caller's parser, and the exit status of a parse
// that ends the program.
#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <expected>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>
#include <vexil/program.hpp>

namespace vexil::program {
namespace {

// A parser as the programs hand one over: a value, or an error that says why.
struct ParseError {
    std::string text;
    [[nodiscard]] const std::string& message() const { return text; }
};
std::expected<int, ParseError> parse_number(std::string_view text) {
    // all_of is true for an empty range, so the empty case needs its own test; without it
    // std::stoi would throw on "".
    if (text.empty() || !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; })) {
        return std::unexpected(ParseError{"expected a number, got '" + std::string(text) + "'"});
    }
    return std::stoi(std::string(text));
}

// What one parse left behind. The defaults stand where it ends early: an error thrown by CLI11
// leaves verbose at 0 and device empty.
struct Parsed {
    int status = -1;  // -1: the parse went on
    unsigned verbose = 0;
    std::optional<int> device;
    std::string out;
    std::string err;
};

// A command with the shared options on itself and on one subcommand, as
// `vexil` has them.
Parsed parse(std::vector<std::string> args) {
    CLI::App command{"test", "test"};
    // Set before the subcommand is added, since subcommands copy the setting on creation; it lets
    // sub hand options it does not know up to the command.
    command.fallthrough();
    SharedOptions shared;
    shared.add_verbose(command);
    shared.add_device(command);
    CLI::App* sub = command.add_subcommand("sub", "a subcommand");
    // Both commands feed one SharedOptions, so {"sub", "-d", "7"} reads back through the same
    // shared.device() as {"-d", "7"}.
    shared.add_device(*sub);

    Parsed parsed;
    std::ostringstream out;
    std::ostringstream err;
    try {
        // As main() gets them: the program's name first.
        args.insert(args.begin(), "test");
        parse_arguments(command, args);
        parsed.verbose = shared.verbose();
        // The result is nested: an error holds the exit status, while a value may still be an
        // empty optional when no device was given, and then status stays -1.
        const auto device = parse_option("--device", shared.device(), parse_number, err);
        if (device) {
            parsed.device = *device;
        } else {
            parsed.status = device.error();
        }
    } catch (const CLI::ParseError& e) {
        // --help arrives here too, as CLI11 throws for it, and finish_parse turns it into status
        // 0. The CLI:: matters: plain ParseError is the struct above.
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
    std::optional<int> device;
    std::string err_start;
};

class SharedOptionsTest : public testing::TestWithParam<OptionCase> {};

TEST_P(SharedOptionsTest, ParsesAsBothProgramsExpect) {
    const OptionCase& c = GetParam();
    const Parsed parsed = parse(c.args);
    EXPECT_EQ(parsed.status, c.status);
    EXPECT_EQ(parsed.verbose, c.verbose);
    EXPECT_EQ(parsed.device, c.device);
    // Only a prefix is compared, and an empty err_start accepts any error text, which leaves
    // CLI11's own wording unchecked.
    EXPECT_EQ(parsed.err.substr(0, c.err_start.size()), c.err_start) << parsed.err;
}

// A status of -1 marks a parse that went on. An empty --device still reaches parse_number and
// fails there, unlike no --device at all.
INSTANTIATE_TEST_SUITE_P(
    Options, SharedOptionsTest,
    testing::Values(
        OptionCase{"Nothing", {}, -1, 0, std::nullopt, ""},
        OptionCase{"VerboseCounted", {"-vvv", "-v"}, -1, 4, std::nullopt, ""},
        OptionCase{"VerboseLongForm", {"--verbose", "--verbose"}, -1, 2, std::nullopt, ""},
        OptionCase{"VerboseWithValueIsAUsageError", {"--verbose=5"}, USAGE_ERROR, 0, std::nullopt, ""},
        OptionCase{"Device", {"--device", "42"}, -1, 0, 42, ""},
        OptionCase{"DeviceOnTheSubcommand", {"sub", "-d", "7"}, -1, 0, 7, ""},
        OptionCase{"MalformedDevice",
                   {"--device", "razer"},
                   USAGE_ERROR,
                   0,
                   std::nullopt,
                   "invalid --device: expected a number, got 'razer'\n"},
        OptionCase{
            "EmptyDevice", {"--device", ""}, USAGE_ERROR, 0, std::nullopt, "invalid --device: expected"},
        OptionCase{"UnknownOption", {"--frobnicate"}, USAGE_ERROR, 0, std::nullopt, ""},
        OptionCase{"Help", {"--help"}, 0, 0, std::nullopt, ""}),
    [](const testing::TestParamInfo<OptionCase>& info) { return std::string{info.param.name}; });

TEST(SharedOptions, VerboseIsCappedAt255) {
    // 300 occurrences exceed the cap, so the count must be clamped rather than wrapped: 300 cut to
    // eight bits would be 44.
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

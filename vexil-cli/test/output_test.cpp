// The built binary's output when it cannot be written: to /dev/full, and to
// a pipe whose reader has gone. Each kind of output ends the same way.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "run_vexil.hpp"
#include "temp_dir.hpp"

namespace {

using vexil::cli::test::describe;
using vexil::cli::test::Outcome;
using vexil::cli::test::run_vexil;
using vexil::cli::test::RunOptions;
using vexil::cli::test::StdoutTo;

struct OutputCase {
    const char* name;
    std::vector<std::string> args;
    std::optional<std::string> mice;  // simulated mice, when the command opens any
};

class UnwritableOutput : public testing::TestWithParam<OutputCase> {
protected:
    static Outcome run(StdoutTo stdout_to) {
        const OutputCase& c = GetParam();
        RunOptions options{.env = {}, .uid = std::nullopt, .stdout_to = stdout_to, .cwd = std::nullopt};
        if (c.mice) options.env = vexil::cli::test::with_hidsim(*c.mice);
        return run_vexil(c.args, options);
    }
};

TEST_P(UnwritableOutput, AFullDeviceIsOneLineAndStatusOne) {
    const Outcome outcome = run(StdoutTo::DevFull);
    EXPECT_EQ(outcome.status, 1) << describe(GetParam().args) << "\n" << outcome.err;
    EXPECT_EQ(outcome.err, "vexil: cannot write output: No space left on device\n");
}

TEST_P(UnwritableOutput, AClosedPipeEndsQuietlyWithANonZeroStatus) {
    const Outcome outcome = run(StdoutTo::ClosedPipe);
    // 128 + SIGPIPE, the status a shell shows for standard tools here.
    EXPECT_EQ(outcome.status, 141) << describe(GetParam().args) << "\n" << outcome.err;
    EXPECT_EQ(outcome.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Binary, UnwritableOutput,
    testing::Values(OutputCase{"UdevRule", {"udev", "rule"}, std::nullopt},
                    OutputCase{"Help", {"--help"}, std::nullopt},
                    OutputCase{"SubcommandHelp", {"set", "dpi", "-h"}, std::nullopt},
                    OutputCase{"Version", {"--version"}, std::nullopt}, OutputCase{"List", {"list"}, "0084"},
                    OutputCase{"ListWithoutMouse", {"list"}, ""},
                    OutputCase{"ListJson", {"list", "--json"}, "0084"}, OutputCase{"Info", {"info"}, "0084"},
                    OutputCase{"InfoJson", {"info", "--json"}, "007d"}),
    [](const testing::TestParamInfo<OutputCase>& info) { return std::string{info.param.name}; });

// udev install still does its work; only its report is lost.
TEST(UnwritableOutput, InstallWritesTheRuleAndStillFails) {
    if (std::filesystem::exists("/usr/lib/udev/rules.d/70-vexil.rules")) {
        GTEST_SKIP() << "vexil's package is installed on this machine";
    }
    const vexil::test::TempDir rules;
    const Outcome outcome = run_vexil(
        {"udev", "install", "--no-reload", "--dir", rules.path().string()},
        RunOptions{.env = {}, .uid = std::nullopt, .stdout_to = StdoutTo::DevFull, .cwd = std::nullopt});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "vexil: cannot write output: No space left on device\n");
    EXPECT_EQ(rules.entries(), std::vector<std::string>{"70-vexil.rules"});
}

}  // namespace

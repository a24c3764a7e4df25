// The `udev` subcommand's command line, which exists on Linux only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_line_fixture.hpp"

namespace {

using vexil::cli::test::UsageCase;
using vexil::cli::test::UsageError;
using vexil::cli::test::ValidCase;
using vexil::cli::test::ValidCommandLine;

// The suites come from the shared fixture header and only their udev rows are added here. Each row
// gives a test name, the arguments and a summary of the parsed command. Without options the
// directory is /etc/udev/rules.d and reloading is on; `--no-reload` turns it off. The explicit
// directory is /tmp because `--dir` must name a directory that exists.
INSTANTIATE_TEST_SUITE_P(Udev, ValidCommandLine,
                         testing::Values(ValidCase{"UdevRule", {"udev", "rule"}, "udev rule"},
                                         ValidCase{"UdevInstallDefaults",
                                                   {"udev", "install"},
                                                   "udev install /etc/udev/rules.d reload=true"},
                                         ValidCase{"UdevInstallDir",
                                                   {"udev", "install", "--dir", "/tmp", "--no-reload"},
                                                   "udev install /tmp reload=false"},
                                         ValidCase{"UdevUninstall",
                                                   {"udev", "uninstall", "--no-reload"},
                                                   "udev uninstall /etc/udev/rules.d reload=false"}),
                         [](const testing::TestParamInfo<ValidCase>& info) {
                             return std::string{info.param.name};
                         });

// Covers a missing action, an option without its value, and three directories that fail the check.
// /dev/null exists but isn't a directory, so it gets a different message from an absent path.
INSTANTIATE_TEST_SUITE_P(
    Udev, UsageError,
    testing::Values(UsageCase{"UdevWithoutAction", {"udev"}, "A subcommand is required"},
                    UsageCase{"UdevDirMissingValue", {"udev", "install", "--dir"}, "--dir"},
                    // Found while parsing, so nothing is written in the working directory.
                    UsageCase{
                        "UdevDirEmpty", {"udev", "install", "--dir", ""}, "--dir: Directory does not exist"},
                    UsageCase{"UdevDirAbsent",
                              {"udev", "uninstall", "--dir", "/nonexistent/vexil"},
                              "--dir: Directory does not exist: /nonexistent/vexil"},
                    UsageCase{"UdevDirNotADirectory",
                              {"udev", "install", "--dir", "/dev/null"},
                              "--dir: Directory is actually a file: /dev/null"}),
    [](const testing::TestParamInfo<UsageCase>& info) { return std::string{info.param.name}; });

TEST(CommandLineUdev, HelpAndVersionOnEveryUdevSubcommand) {
    // The bare "udev" is included although it is an error without an action: help and version must
    // work there too.
    const std::vector<std::vector<std::string>> subcommands{
        {"udev"}, {"udev", "rule"}, {"udev", "install"}, {"udev", "uninstall"}};
    for (const auto& subcommand : subcommands) vexil::cli::test::expect_help_and_version(subcommand);
}

TEST(CommandLineUdev, TopLevelHelpListsUdev) {
    const auto parsed = vexil::cli::test::parse({"--help"});
    // The spaces around the name match it as an entry in the subcommand list, not as part of a
    // longer word or a path.
    EXPECT_NE(parsed.out.find("  udev "), std::string::npos) << parsed.out;
}

}  // namespace

// Where there is no udev, `vexil udev` is hidden and only says so.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_line_fixture.hpp"

namespace {

TEST(CommandLineWithoutUdev, TopLevelHelpDoesNotListUdev) {
    const auto parsed = vexil::cli::test::parse({"--help"});
    ASSERT_FALSE(parsed.result);
    EXPECT_EQ(parsed.result.error(), 0);
    EXPECT_NE(parsed.out.find("  list "), std::string::npos) << parsed.out;
    EXPECT_EQ(parsed.out.find("udev"), std::string::npos) << parsed.out;
}

// Whatever follows `udev`: one line on stderr and the usage error's status.
TEST(CommandLineWithoutUdev, UdevSaysItExistsOnlyOnLinux) {
    const std::vector<std::vector<std::string>> command_lines{
        {"udev"},
        {"-v", "udev"},
        {"udev", "install"},
        {"udev", "install", "--dir", "C:\\rules"},
        {"udev", "--help"},
        {"udev", "rule", "--no-reload", "extra"},
    };
    for (const auto& args : command_lines) {
        const auto parsed = vexil::cli::test::parse(args);
        ASSERT_FALSE(parsed.result) << args.size();
        EXPECT_EQ(parsed.result.error(), 2);
        EXPECT_EQ(parsed.out, "");
        EXPECT_EQ(parsed.err, "vexil: udev rules exist only on Linux\n");
    }
}

}  // namespace

// The autostart entry's Exec quoting.
#include "desktop_entry.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vexil::tray::autostart_entry;
using vexil::tray::desktop_exec_argument;

struct Quoting {
    const char* name;
    std::string argument;
    std::string written;  // as it stands in the file
};

class DesktopExecArgument : public testing::TestWithParam<Quoting> {};

// Each case compares the whole result, so an added or missing quote fails as surely as a wrong
// escape.
TEST_P(DesktopExecArgument, QuotesAsTheFormatAsks) {
    EXPECT_EQ(desktop_exec_argument(GetParam().argument), GetParam().written);
}

// A backslash goes through both steps: one in the argument becomes two inside the quotes, then
// four in the file. A newline ends up as a backslash and an n, with no second doubling. A percent
// sign is doubled but brings no quotes, and an empty argument still yields a pair of quotes.
INSTANTIATE_TEST_SUITE_P(
    Cases, DesktopExecArgument,
    testing::Values(Quoting{"Plain", "/usr/bin/vexil-tray", "/usr/bin/vexil-tray"},
                    Quoting{"OptionWithEquals", "--warn=20", "--warn=20"},
                    Quoting{"Space", "/opt/my tools/vexil-tray", "\"/opt/my tools/vexil-tray\""},
                    // Quote, dollar and backtick escaped inside the quotes; each
                    // backslash then doubled for the string syntax.
                    Quoting{"ShellCharacters", "/a\"b$c`d", "\"/a\\\\\"b\\\\$c\\\\`d\""},
                    Quoting{"Backslash", "/a\\b", "\"/a\\\\\\\\b\""},
                    Quoting{"Percent", "/50%/vexil-tray", "/50%%/vexil-tray"},
                    Quoting{"Newline", "/a\nb", "\"/a\\nb\""}, Quoting{"Empty", "", "\"\""}),
    [](const testing::TestParamInfo<Quoting>& info) { return info.param.name; });

TEST(AutostartEntry, StartsTheProgramWithItsOptions) {
    const std::vector<std::string> options{"--warn=20", "--device=1532:00a6"};
    const std::string entry = autostart_entry("/opt/vexil tray/bin/vexil-tray", options);
    EXPECT_TRUE(entry.starts_with("[Desktop Entry]\nType=Application\n")) << entry;
    // The newlines at both ends pin the complete Exec line: only the path, which holds a space, is
    // quoted, and the options follow in the order given.
    EXPECT_NE(entry.find("\nExec=\"/opt/vexil tray/bin/vexil-tray\" --warn=20 --device=1532:00a6\n"),
              std::string::npos)
        << entry;
    EXPECT_NE(entry.find("\nName=Vexil battery tray\n"), std::string::npos) << entry;
}

}  // namespace

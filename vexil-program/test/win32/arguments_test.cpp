// The wide command line split and converted to UTF-8 as Windows programs
// split it.
#include "win32/arguments.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vexil::program::win32 {
namespace {

// Feeds split_command_line one table row at a time and compares the whole vector, program name
// first, so a lost, extra or reordered argument fails the row.
struct SplitCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold no
    // spaces or dashes.
    const char* name;
    const wchar_t* command_line;
    std::vector<std::string> arguments;
};

class SplitCommandLine : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandLine, GivesUtf8Arguments) {
    EXPECT_EQ(split_command_line(GetParam().command_line), GetParam().arguments);
}

// wchar_t is 16 bits on Windows, so d83d dc2d is a surrogate pair for one code point, U+1F42D,
// which takes four bytes in UTF-8. The lone d800 has no partner and must come out as U+FFFD, the
// bytes ef bf bd.
INSTANTIATE_TEST_SUITE_P(
    Arguments, SplitCommandLine,
    testing::Values(SplitCase{"Options",
                              L"vexil.exe -vv --device 1532:0084",
                              {"vexil.exe", "-vv", "--device", "1532:0084"}},
                    SplitCase{"QuotedPathWithSpaces",
                              L"\"C:\\Program Files\\Vexil\\vexil.exe\" info",
                              {"C:\\Program Files\\Vexil\\vexil.exe", "info"}},
                    SplitCase{"OutsideTheAnsiCodePage",
                              L"vexil.exe --device \x00e9\x4e2d\xd83d\xdc2d",
                              {"vexil.exe", "--device", "\xc3\xa9\xe4\xb8\xad\xf0\x9f\x90\xad"}},
                    SplitCase{"EmptyQuotedArgument", L"vexil.exe \"\" x", {"vexil.exe", "", "x"}},
                    SplitCase{"UnpairedSurrogate", L"vexil.exe \xd800", {"vexil.exe", "\xef\xbf\xbd"}}),
    [](const testing::TestParamInfo<SplitCase>& info) { return std::string{info.param.name}; });

TEST(ToUtf8, EmptyStaysEmpty) { EXPECT_EQ(to_utf8(L""), ""); }

}  // namespace
}  // namespace vexil::program::win32

// Command lines for CreateProcessW and the Run value: Windows' own
// splitter (CommandLineToArgvW, as the started program's run-time splits
// too) must give back exactly the arguments given, and quoting happens only
// where it must.
#include "command_line.hpp"
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "wide_text.hpp"

namespace {

using vexil::tray::win32::command_line;
using vexil::tray::win32::quote_argument;
using vexil::tray::win32::to_wide;

// CommandLineToArgvW hands back one block holding both the pointer array and the strings, which is
// released with a single LocalFree. The default deleter would call delete on memory that new never
// made.
struct LocalRelease {
    void operator()(LPWSTR* arguments) const { LocalFree(arguments); }
};

std::vector<std::wstring> split(const std::wstring& line) {
    int count = 0;
    const std::unique_ptr<LPWSTR, LocalRelease> split{CommandLineToArgvW(line.c_str(), &count)};
    // A failed split gives an empty list. The expected list holds at least the program, so this
    // shows up as a mismatch.
    if (split == nullptr) return {};
    // The strings are copied into the vector before the block is freed on return.
    return {split.get(), split.get() + count};
}

struct RoundTrip {
    const char* name;
    std::vector<std::string> arguments;
};

class CommandLineRoundTrip : public testing::TestWithParam<RoundTrip> {};

TEST_P(CommandLineRoundTrip, SplitsBackIntoTheArguments) {
    // The space in this path means the program itself has to be quoted, or it would split into two
    // arguments.
    const std::filesystem::path program = L"C:\\Program Files\\Vexil\\bin\\vexil-gui.exe";
    const std::wstring line = command_line(program, GetParam().arguments);
    std::vector<std::wstring> expected{program.wstring()};
    for (const auto& argument : GetParam().arguments) expected.push_back(to_wide(argument));
    EXPECT_EQ(split(line), expected) << line;
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineRoundTrip,
    testing::Values(RoundTrip{"None", {}}, RoundTrip{"Plain", {"--device", "1532:00a6"}},
                    RoundTrip{"Empty", {"", "--warn=20", ""}},
                    RoundTrip{"Spaces", {"two words", " lead", "tab\there"}},
                    RoundTrip{"Quotes", {"say \"hi\"", "\"", "\"\""}},
                    RoundTrip{"BackslashesBeforeAQuote", {"a\\\"b", "a\\\\\"b", "\\\""}},
                    RoundTrip{"TrailingBackslashes", {"C:\\dir with space\\", "C:\\dir\\\\", "\\"}},
                    RoundTrip{"BackslashesElsewhere", {"C:\\Users\\me\\x", "a\\\\b c"}},
                    RoundTrip{"NotAscii", {"Ünïcode 🖱", "%PATH%", "^&|<>"}}),
    [](const testing::TestParamInfo<RoundTrip>& info) { return std::string(info.param.name); });

TEST(QuoteArgument, QuotesOnlyWhereItMust) {
    struct Case {
        std::wstring argument;
        std::wstring quoted;
    };
    const Case cases[] = {
        {L"--warn=20", L"--warn=20"},   {L"C:\\dir\\", L"C:\\dir\\"}, {L"", L"\"\""},
        {L"a b", L"\"a b\""},           {L"a b\\", L"\"a b\\\\\""},   {L"a\"b", L"\"a\\\"b\""},
        {L"a\\\"b", L"\"a\\\\\\\"b\""},
    };
    for (const auto& [argument, quoted] : cases) {
        EXPECT_EQ(quote_argument(argument), quoted) << argument;
    }
}

}  // namespace

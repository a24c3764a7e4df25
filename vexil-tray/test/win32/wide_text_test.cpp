// Texts cut to the notification area's fixed fields: never past the field,
// always terminated, never half a surrogate pair.
#include "wide_text.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

using vexil::tray::win32::copy_truncated;
using vexil::tray::win32::to_utf8;
using vexil::tray::win32::to_wide;

TEST(WideText, ConvertsBothWays) {
    const std::string text = "Razer Viper V2 Pro (Wireless): 78 % — Ünïcode 🖱";
    EXPECT_EQ(to_utf8(to_wide(text)), text);
    EXPECT_EQ(to_wide(""), L"");
}

TEST(CopyTruncated, FitsTheField) {
    struct Case {
        const char* name;
        std::wstring text;
        std::wstring kept;
    };
    // A field of 6 characters holds 5 and the terminator.
    const Case cases[] = {
        {"shorter", L"abc", L"abc"},
        {"exactly full", L"abcde", L"abcde"},
        {"cut", L"abcdefgh", L"abcde"},
        {"pair inside", L"ab\xD83D\xDDB1x", L"ab\xD83D\xDDB1x"},
        {"pair across the cut", L"abcd\xD83D\xDDB1", L"abcd"},
        {"pair before the cut", L"abc\xD83D\xDDB1z", L"abc\xD83D\xDDB1"},
    };
    for (const auto& [name, text, kept] : cases) {
        std::array<wchar_t, 7> field{};
        field.fill(L'#');
        copy_truncated(text, field.data(), 6);
        EXPECT_EQ(std::wstring(field.data()), kept) << name;
        EXPECT_EQ(field[6], L'#') << name << ": wrote past the field";
    }
}

}  // namespace

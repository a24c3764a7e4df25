// UTF-8 as wide text, and texts cut to the notification area's fixed
// fields: never past the field, always terminated, never half a surrogate
// pair.
#include "wide_text.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

using vexil::tray::win32::copy_truncated;
using vexil::tray::win32::to_wide;

TEST(WideText, ConvertsFromUtf8) {
    EXPECT_EQ(to_wide("Razer Viper V2 Pro (Wireless): 78 % \xE2\x80\x94 \xC3\x9C \xF0\x9F\x96\xB1"),
              L"Razer Viper V2 Pro (Wireless): 78 % \x2014 \xDC \xD83D\xDDB1");
    EXPECT_EQ(to_wide(""), L"");
    // An invalid byte does not end the text.
    EXPECT_EQ(to_wide("a\xFF"
                      "b"),
              L"a\xFFFD"
              L"b");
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

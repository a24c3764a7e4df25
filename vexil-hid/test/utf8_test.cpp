// The library's UTF-8 decoder and encoder, on their own.
#include "utf8.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vexil::utf8 {
namespace {

// Reinterprets the characters as bytes without copying, so the span is valid only while the
// storage behind the text lives. The inputs here are string literals, which last for the whole
// run.
std::span<const std::uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// One input and what a single decode step must report for it. An empty code_point means the input
// is ill-formed; length then still counts the bytes to skip, so a caller looping over text moves
// forward.
struct StepCase {
    const char* name;
    std::string_view input;
    std::optional<char32_t> code_point;
    std::size_t length;
};

class DecodeNext : public testing::TestWithParam<StepCase> {};

TEST_P(DecodeNext, ReadsOneSequence) {
    const StepCase& c = GetParam();
    const Step step = decode_next(c.input);
    EXPECT_EQ(step.code_point, c.code_point);
    EXPECT_EQ(step.length, c.length);
    // Both overloads are the same decoder.
    EXPECT_EQ(decode_next(bytes_of(c.input)).code_point, c.code_point);
}

// In "\xe3\x80x" the lead e3 needs two continuation bytes, 80 fits and x does not, so the step
// takes 2 bytes and leaves x. In "\xed\xa0\x80" the lead ed allows only 80 to 9f next, so a0 is
// already outside and the step takes 1. A letter placed straight after a hex escape must not be a
// hex digit, or the compiler reads it as part of the escape.
INSTANTIATE_TEST_SUITE_P(Utf8, DecodeNext,
                         testing::Values(StepCase{"Ascii", "A!", U'A', 1},
                                         StepCase{"TwoBytes", "\xc2\xa0x", U'\u00a0', 2},
                                         StepCase{"ThreeBytes", "\xe3\x80\x80", U'\u3000', 3},
                                         StepCase{"FourBytes", "\xf0\x9f\x96\xb1", U'\U0001f5b1', 4},
                                         StepCase{"HighestCodePoint", "\xf4\x8f\xbf\xbf", U'\U0010ffff', 4},
                                         // Ill-formed: the maximal subpart is consumed, at least one byte.
                                         StepCase{"LoneContinuation", "\x80", std::nullopt, 1},
                                         StepCase{"OverlongTwoBytes", "\xc0\x80", std::nullopt, 1},
                                         StepCase{"OverlongThreeBytes", "\xe0\x80\x80", std::nullopt, 1},
                                         StepCase{"Surrogate", "\xed\xa0\x80", std::nullopt, 1},
                                         StepCase{"AboveUnicode", "\xf4\x90\x80\x80", std::nullopt, 1},
                                         StepCase{"TruncatedThreeBytes", "\xe3\x80", std::nullopt, 2},
                                         StepCase{"BrokenByAscii", "\xe3\x80x", std::nullopt, 2},
                                         StepCase{"TruncatedFourBytes", "\xf0\x9f\x96", std::nullopt, 3},
                                         StepCase{"InvalidLead", "\xff", std::nullopt, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

struct LossyCase {
    const char* name;
    std::string_view input;
    std::string_view expected;
};

class DecodeLossy : public testing::TestWithParam<LossyCase> {};

TEST_P(DecodeLossy, ReplacesEachMaximalSubpart) {
    EXPECT_EQ(decode_lossy(bytes_of(GetParam().input)), GetParam().expected);
}

// The bytes ef bf bd are U+FFFD, one for each failed step. A cut-off e3 80 is a single step and
// gives one; ed a0 80 fails at ed, then at a0 and at 80 as lone continuation bytes, and gives
// three.
INSTANTIATE_TEST_SUITE_P(
    Utf8, DecodeLossy,
    testing::Values(LossyCase{"Empty", "", ""}, LossyCase{"Valid", "PM\xc3\xa9", "PM\xc3\xa9"},
                    LossyCase{"TruncatedPrefixIsOne", "a\xe3\x80z", "a\xef\xbf\xbdz"},
                    LossyCase{"EachBadByteIsOne", "\x80\x80", "\xef\xbf\xbd\xef\xbf\xbd"},
                    LossyCase{"SurrogateIsThree", "\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Utf8Encode, WritesEachLengthAndReplacesWhatIsNotACharacter) {
    // The last two values are written as numbers because a character literal cannot name a
    // surrogate or anything above U+10FFFF.
    const std::vector<std::pair<char32_t, std::string_view>> cases{
        {U'A', "A"},
        {U'\u00e9', "\xc3\xa9"},
        {U'\u20ac', "\xe2\x82\xac"},
        {U'\U0001f5b1', "\xf0\x9f\x96\xb1"},
        {char32_t{0xd800}, "\xef\xbf\xbd"},
        {char32_t{0x110000}, "\xef\xbf\xbd"},
    };
    for (const auto& [code_point, expected] : cases) {
        // A fresh string per case, since append adds to what is already there.
        std::string out;
        append(out, code_point);
        EXPECT_EQ(out, expected) << static_cast<std::uint32_t>(code_point);
        // What append writes, decode_next reads back.
        if (expected != "\xef\xbf\xbd") {
            // Replaced values are left out of the round trip: they read back as U+FFFD, not as the
            // value passed in.
            EXPECT_EQ(decode_next(out).code_point, code_point);
        }
    }
}

TEST(Utf8FromWide, ConvertsAndToleratesNull) {
    EXPECT_EQ(from_wide(nullptr), "");
    // Where wchar_t has 16 bits the last character is a surrogate pair that must join into one
    // four-byte sequence; where it has 32 it is a single unit.
    EXPECT_EQ(from_wide(L"caf\u00e9 \U0001f5b1"), "caf\xc3\xa9 \xf0\x9f\x96\xb1");
    // A low surrogate with no high one before it. The closing 0 is needed because from_wide gets
    // only a pointer.
    const wchar_t lone_surrogate[] = {L'a', static_cast<wchar_t>(0xdc00), 0};
    EXPECT_EQ(from_wide(lone_surrogate), "a\xef\xbf\xbd");
}

}  // namespace
}  // namespace vexil::utf8

// Parsing of the "VID:PID" device selector.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "vexil/hid.hpp"

namespace vexil {
namespace {

// Checks the text form of a vendor and product id pair in both directions, mostly from tables.
// Each row of a table becomes one named test: the row carries the input and the expected value,
// and an empty optional means the input must be refused. Whole selectors go through parse_vid_pid,
// which also reports why it refused, while single sides go through parse_hex_u16, which yields
// only a value or nothing. The last test feeds printed text back into the parser, so the two
// formats cannot drift apart.
struct SelectorCase {
    const char* name;
    std::string text;
    std::optional<DeviceSelector> selector;  // nullopt: fails with `reason`
    std::string_view reason = {};
};

class ParseVidPid : public testing::TestWithParam<SelectorCase> {};

TEST_P(ParseVidPid, ParsesOrNamesTheReason) {
    const auto& c = GetParam();
    const auto result = parse_vid_pid(c.text);
    if (c.selector) {
        // ASSERT rather than EXPECT, because the next line dereferences the result and must not
        // run when parsing failed.
        ASSERT_TRUE(result.has_value()) << result.error().message();
        EXPECT_EQ(*result, *c.selector);
    } else {
        ASSERT_FALSE(result.has_value());
        // The kind is the same for every refusal; only the reason tells a missing colon from a
        // side that is not hex.
        EXPECT_EQ(result.error().kind(), ErrorKind::InvalidArgument);
        EXPECT_EQ(result.error().reason(), c.reason);
    }
}

constexpr DeviceSelector DEATHADDER{0x1532, 0x00a3};
constexpr auto NO_COLON = reason::EXPECTED_VID_PID;
constexpr auto NOT_HEX = reason::EXPECTED_HEX_VID_PID;

// The rows pin the order of steps on a side: trim, drop one 0x, then allow one plus, so "0x+1532"
// passes and "+0x1532" fails. The limit is on the value, not the digit count: "00001532" fits, but
// "10000" is 65536, one past 16 bits. Literals starting with raw bytes are split because a \x
// escape would swallow the hex digits after it.
const SelectorCase SELECTOR_CASES[] = {
    {"Plain", "1532:00a3", DEATHADDER},
    {"Prefixes", "0x1532:0X00A3", DEATHADDER},
    {"UpperCaseDigits", "1532:00A3", DEATHADDER},
    {"EachSideTrimmed", " 1532 : 00a3 ", DEATHADDER},
    {"AsciiControlSpace", "\t\n\v\f\r1532\r\n:\t00a3\f", DEATHADDER},
    {"NextLineAndNoBreakSpace", "\u00851532\u00a0:\u00a000a3\u0085", DEATHADDER},
    {"OghamAndEnQuad", "\u16801532\u2000:00a3\u200a", DEATHADDER},
    {"LineParagraphSeparators", "\u20281532\u2029:\u202f00a3\u205f", DEATHADDER},
    {"IdeographicSpace", "\u30001532\u3000:\u300000a3\u3000", DEATHADDER},
    {"LeadingZerosAndShortForm", "00001532:a3", DEATHADDER},
    {"PlusSign", "+1532:00a3", DEATHADDER},
    {"PlusAfterPrefix", "0x+1532:00a3", DEATHADDER},
    {"Zeros", "0:0", DeviceSelector{0, 0}},
    {"Maximum", "ffff:FFFF", DeviceSelector{0xffff, 0xffff}},
    {"Empty", "", std::nullopt, NO_COLON},
    {"NoColon", "1532", std::nullopt, NO_COLON},
    {"SecondColonOnProductSide", "1532:00a3:01", std::nullopt, NOT_HEX},
    {"EmptyVendor", ":00a3", std::nullopt, NOT_HEX},
    {"EmptyProduct", "1532:", std::nullopt, NOT_HEX},
    {"OnlySpaceProduct", "1532: \u3000 ", std::nullopt, NOT_HEX},
    {"PrefixOnly", "0x:00a3", std::nullopt, NOT_HEX},
    {"TwoPrefixes", "0x0x1532:00a3", std::nullopt, NOT_HEX},
    {"Overflow", "10000:00a3", std::nullopt, NOT_HEX},
    {"OverflowWithZeros", "1532:00010000", std::nullopt, NOT_HEX},
    {"Minus", "-1:00a3", std::nullopt, NOT_HEX},
    {"LoneSign", "+:00a3", std::nullopt, NOT_HEX},
    {"TwoSigns", "++1532:00a3", std::nullopt, NOT_HEX},
    {"SpaceAfterPrefix", "0x 1532:00a3", std::nullopt, NOT_HEX},
    {"PrefixAfterSign", "+0x1532:00a3", std::nullopt, NOT_HEX},
    {"SpaceInside", "15 32:00a3", std::nullopt, NOT_HEX},
    {"NonHexLetter", "1532:00g3", std::nullopt, NOT_HEX},
    {"BadVendorHidesBadProduct", "zz:", std::nullopt, NOT_HEX},
    // Characters that look like space but lack the White_Space property.
    {"ZeroWidthSpace", "\u200b1532:00a3", std::nullopt, NOT_HEX},
    {"ByteOrderMark", "1532:00a3\ufeff", std::nullopt, NOT_HEX},
    // Ill-formed UTF-8 is not white space, whichever end it is at.
    {"LoneNbspTrailByte",
     "\xa0"
     "1532:00a3",
     std::nullopt, NOT_HEX},
    {"OverlongSpace",
     "\xc0\xa0"
     "1532:00a3",
     std::nullopt, NOT_HEX},
    {"TruncatedIdeographicSpaceAtEnd", "1532:00a3\xe3\x80", std::nullopt, NOT_HEX},
    {"StrayContinuationAtEnd", "1532:00a3\x80\x80\x80\x80\x80", std::nullopt, NOT_HEX},
    {"NbspLeadWithoutTrail", "1532:00a3\xc2", std::nullopt, NOT_HEX},
};

// The row name becomes part of the test name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Selectors, ParseVidPid, testing::ValuesIn(SELECTOR_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ParseVidPid, ReasonsRenderBehindThePrefix) {
    EXPECT_EQ(parse_vid_pid("1532").error().message(), "invalid argument: expected VID:PID");
    EXPECT_EQ(parse_vid_pid("x:1").error().message(), "invalid argument: expected hex VID:PID");
}

struct HexCase {
    const char* name;
    // A std::string keeps its length, so the EmbeddedNul row reaches the parser with all four
    // characters instead of ending at "12", which is valid hex.
    std::string text;
    std::optional<std::uint16_t> value;
};

class ParseHexU16 : public testing::TestWithParam<HexCase> {};

// One comparison covers both outcomes, since an empty optional never equals a held value, not even
// 0.
TEST_P(ParseHexU16, ParsesOneSide) { EXPECT_EQ(parse_hex_u16(GetParam().text), GetParam().value); }

// The EmbeddedNul literal is split so that \0 and 3 do not merge into the single octal escape \03.
const HexCase HEX_CASES[] = {
    {"Digits", "00a3", 0x00a3},
    {"Trimmed", "\u2007 0X1F \u205f", 0x1f},
    {"Maximum", "0xffff", 0xffff},
    {"Empty", "", std::nullopt},
    {"OnlySpace", " \t ", std::nullopt},
    {"Overflow", "0x10000", std::nullopt},
    {"Colon", "00a3:01", std::nullopt},
    {"EmbeddedNul",
     std::string("12\0"
                 "3",
                 4),
     std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Sides, ParseHexU16, testing::ValuesIn(HEX_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// The printed form is the parsed form: four lower-case hex digits a side.
TEST(VidPidText, PrintsWhatParseVidPidTakes) {
    EXPECT_EQ(vid_pid_text(0x1532, 0x00a6), "1532:00a6");
    EXPECT_EQ(vid_pid_text(0x0000, 0xffff), "0000:ffff");
    // The parentheses around the braced selector keep the macro from splitting it at its comma.
    EXPECT_EQ(parse_vid_pid(vid_pid_text(0x1532, 0x00a6)), (DeviceSelector{0x1532, 0x00a6}));
}

}  // namespace
}  // namespace vexil

// The command's JSON line, checked by parsing what it writes.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "output_format.hpp"

namespace {

using vexil::cli::Json;
using vexil::cli::json_line;

// A string value as the command writes it, without the line's newline.
std::string json_string(const std::string& text) {
    std::string line = json_line(Json(text));
    // An EXPECT, because GoogleTest's ASSERT macros return without a value and so can't be used in
    // a function that returns a string.
    EXPECT_TRUE(line.ends_with("\n"));
    line.pop_back();
    return line;
}

// `decoded` differs from `input` only in the rows with malformed UTF-8, where replacement
// characters take the place of the bad bytes.
struct StringCase {
    const char* name;
    std::string input;
    std::string decoded;  // what a JSON parser reads back
};

class JsonString : public testing::TestWithParam<StringCase> {};

TEST_P(JsonString, ParsesBackToTheText) {
    const std::string json = json_string(GetParam().input);
    // nlohmann's parser rejects malformed UTF-8, so a bad byte written through unchanged would
    // throw here.
    const nlohmann::json parsed = nlohmann::json::parse(json);
    ASSERT_TRUE(parsed.is_string()) << json;
    EXPECT_EQ(parsed.get<std::string>(), GetParam().decoded) << json;
}

// U+FFFD, the replacement character, as its three UTF-8 bytes. Being a std::string, it can be
// joined to literals with `+`.
const std::string FFFD = "\xEF\xBF\xBD";

// The number of replacements follows the longest valid start of a sequence. E2 82 is a good
// beginning cut short, so it gives one. C0 can't begin a character and A0 can't follow ED, so
// there each byte counts alone: two for C0 AF, three for ED A0 80. "Nul" and "Controls" pass
// explicit lengths, since a plain literal would end at the first zero byte.
INSTANTIATE_TEST_SUITE_P(
    Json, JsonString,
    testing::Values(StringCase{"Plain", "Razer Viper", "Razer Viper"}, StringCase{"Empty", "", ""},
                    StringCase{"Quote", "say \"hi\"", "say \"hi\""}, StringCase{"Backslash", "a\\b", "a\\b"},
                    StringCase{"Controls", std::string{"\n\r\t\x01\x1f", 5},
                               std::string{"\n\r\t\x01\x1f", 5}},
                    StringCase{"Nul", std::string{"a\0b", 3}, std::string{"a\0b", 3}},
                    StringCase{"Slash", "/dev/hidraw0", "/dev/hidraw0"},
                    StringCase{"Utf8", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x96\xB1",
                               "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x96\xB1"},
                    StringCase{"StrayContinuation", "a\x80z", "a" + FFFD + "z"},
                    StringCase{"TruncatedAtEnd", "a\xE2\x82", "a" + FFFD},
                    StringCase{"Overlong", "\xC0\xAF", FFFD + FFFD},
                    StringCase{"Surrogate", "\xED\xA0\x80", FFFD + FFFD + FFFD},
                    StringCase{"BeyondUnicode", "\xF4\x90\x80\x80", FFFD + FFFD + FFFD + FFFD},
                    StringCase{"InvalidLead", "\xFF", FFFD}),
    [](const testing::TestParamInfo<StringCase>& info) { return std::string{info.param.name}; });

// Comparing parsed values ignores member order and spacing, so the test checks values first, then
// positions, then the exact text.
TEST(JsonLine, KeepsOrderTypesAndNesting) {
    const Json items = Json::array({Json{{"x", 1}}, Json::object()});
    // Covers the edges of the number types: zero, a negative and the largest uint16_t, 65535.
    const Json value{{"name", "Viper"},
                     {"zero", std::uint8_t{0}},
                     {"big", std::numeric_limits<std::uint16_t>::max()},
                     {"negative", -1},
                     {"yes", true},
                     {"no", false},
                     {"list", items},
                     {"empty", Json::array()}};
    const std::string json = json_line(value);
    const nlohmann::json parsed = nlohmann::json::parse(json);
    EXPECT_EQ(parsed, nlohmann::json::parse(
                          R"({"name":"Viper","zero":0,"big":65535,"negative":-1,"yes":true,"no":false,)"
                          R"("list":[{"x":1},{}],"empty":[]})"));
    // A uint8_t is a number, not a character.
    EXPECT_TRUE(parsed["zero"].is_number_integer());
    // Members stay in the order they were added.
    EXPECT_LT(json.find("\"name\""), json.find("\"zero\""));
    // Checks the order once more further along, where a list follows a plain value.
    EXPECT_LT(json.find("\"no\""), json.find("\"list\""));
    // One compact line.
    EXPECT_EQ(json, R"({"name":"Viper","zero":0,"big":65535,"negative":-1,"yes":true,"no":false,)"
                    R"("list":[{"x":1},{}],"empty":[]})"
                    "\n");
}

}  // namespace

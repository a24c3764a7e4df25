// Parsing of the "VID:PID" device selector.
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <optional>
#include <string_view>

#include "utf8.hpp"
#include "vexil/hid.hpp"

namespace vexil {
namespace {

// Every code point with the Unicode White_Space property.
constexpr std::array<char32_t, 25> WHITE_SPACE{
    U'\t',     U'\n',     U'\v',     U'\f',     U'\r',     U' ',      U'\u0085', U'\u00a0', U'\u1680',
    U'\u2000', U'\u2001', U'\u2002', U'\u2003', U'\u2004', U'\u2005', U'\u2006', U'\u2007', U'\u2008',
    U'\u2009', U'\u200a', U'\u2028', U'\u2029', U'\u202f', U'\u205f', U'\u3000',
};

bool is_white_space(char32_t cp) { return std::ranges::find(WHITE_SPACE, cp) != WHITE_SPACE.end(); }

// Length of the white space character at the start of `text`, or 0.
// Ill-formed UTF-8 is never taken for white space.
std::size_t leading_space(std::string_view text) {
    if (text.empty()) return 0;
    const utf8::Step step = utf8::decode_next(text);
    return step.code_point && is_white_space(*step.code_point) ? step.length : 0;
}

// Length of the white space character at the end of `text`, or 0. The last
// character starts at the last byte that is not a continuation byte; it only
// counts when it decodes exactly up to the end.
std::size_t trailing_space(std::string_view text) {
    const std::size_t lookback = std::min<std::size_t>(text.size(), 4);
    for (std::size_t length = 1; length <= lookback; ++length) {
        const auto byte = static_cast<unsigned char>(text[text.size() - length]);
        if ((byte & 0xc0) == 0x80) continue;
        const utf8::Step step = utf8::decode_next(text.substr(text.size() - length));
        return step.code_point && step.length == length && is_white_space(*step.code_point) ? length : 0;
    }
    return 0;
}

std::string_view trim(std::string_view text) {
    while (const std::size_t n = leading_space(text)) text.remove_prefix(n);
    while (const std::size_t n = trailing_space(text)) text.remove_suffix(n);
    return text;
}

}  // namespace

std::optional<std::uint16_t> parse_hex_u16(std::string_view text) {
    text = trim(text);
    if (text.starts_with("0x") || text.starts_with("0X")) text.remove_prefix(2);
    if (text.starts_with('+')) text.remove_prefix(1);
    // from_chars takes no sign for unsigned types and reports overflow, so
    // what remains must be hex digits only, at least one, up to 0xFFFF.
    std::uint16_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, 16);
    if (ec != std::errc{} || ptr != end) return std::nullopt;
    return value;
}

Result<DeviceSelector> parse_vid_pid(std::string_view text) {
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) {
        return std::unexpected(DeviceError::invalid_argument(reason::EXPECTED_VID_PID));
    }
    const auto vendor = parse_hex_u16(text.substr(0, colon));
    if (!vendor) return std::unexpected(DeviceError::invalid_argument(reason::EXPECTED_HEX_VID_PID));
    const auto product = parse_hex_u16(text.substr(colon + 1));
    if (!product) return std::unexpected(DeviceError::invalid_argument(reason::EXPECTED_HEX_VID_PID));
    return DeviceSelector{*vendor, *product};
}

std::string vid_pid_text(std::uint16_t vendor_id, std::uint16_t product_id) {
    return fmt::format("{:04x}:{:04x}", vendor_id, product_id);
}

}  // namespace vexil

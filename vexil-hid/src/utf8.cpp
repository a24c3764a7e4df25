// The library's one UTF-8 decoder and encoder.
#include "utf8.hpp"

namespace vexil::utf8 {
namespace {

constexpr char32_t REPLACEMENT = 0xfffd;

// A lead byte of a multi-byte sequence: its length, its payload bits, and
// the range its second byte must lie in (which rules out overlong forms,
// surrogates and values above U+10FFFF). Later bytes are 0x80..0xbf.
struct Lead {
    std::size_t length = 0;
    std::uint8_t second_min = 0x80;
    std::uint8_t second_max = 0xbf;
};

// Bytes 0x80..0xc1 and 0xf5..0xff get nullopt: continuation bytes, leads that could only start an
// overlong form, and leads past U+10FFFF. The 0xed test must stay ahead of the 0xe1..0xef range,
// which would otherwise accept encoded surrogates.
[[nodiscard]] std::optional<Lead> lead_of(std::uint8_t byte) noexcept {
    if (byte >= 0xc2 && byte <= 0xdf) return Lead{2};
    if (byte == 0xe0) return Lead{3, 0xa0, 0xbf};
    if (byte == 0xed) return Lead{3, 0x80, 0x9f};
    if (byte >= 0xe1 && byte <= 0xef) return Lead{3};
    if (byte == 0xf0) return Lead{4, 0x90, 0xbf};
    if (byte >= 0xf1 && byte <= 0xf3) return Lead{4};
    if (byte == 0xf4) return Lead{4, 0x80, 0x8f};
    return std::nullopt;
}

[[nodiscard]] constexpr std::uint8_t low_bits(std::uint8_t byte, unsigned count) noexcept {
    return static_cast<std::uint8_t>(byte & ((1U << count) - 1U));
}

}  // namespace

// Reads bytes[0] unchecked, so callers must rule out empty input first.
Step decode_next(std::span<const std::uint8_t> bytes) noexcept {
    const std::uint8_t first = bytes[0];
    if (first < 0x80) return {first, 1};
    const std::optional<Lead> lead = lead_of(first);
    if (!lead) return {std::nullopt, 1};
    // The payload of the lead byte: 5, 4 or 3 bits for 2, 3 or 4 bytes.
    char32_t code_point = low_bits(first, static_cast<unsigned>(7 - lead->length));
    std::size_t length = 1;
    // The byte that breaks the sequence is not counted, so the next step starts on it: e2 82 41
    // yields no code point with length 2, and 41 is then decoded as 'A'. Input that ends early
    // leaves the loop the same way.
    while (length < lead->length && length < bytes.size()) {
        const std::uint8_t next = bytes[length];
        const std::uint8_t min = length == 1 ? lead->second_min : std::uint8_t{0x80};
        const std::uint8_t max = length == 1 ? lead->second_max : std::uint8_t{0xbf};
        if (next < min || next > max) break;
        // For c3 a9 the lead leaves 3, and 3 << 6 | 0x29 gives U+00E9.
        code_point = code_point << 6 | low_bits(next, 6);
        ++length;
    }
    if (length != lead->length) return {std::nullopt, length};
    return {code_point, length};
}

Step decode_next(std::string_view text) noexcept {
    return decode_next(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::string decode_lossy(std::span<const std::uint8_t> bytes) {
    std::string text;
    // Terminates because a step is at least one byte long, even on ill-formed input.
    while (!bytes.empty()) {
        const Step step = decode_next(bytes);
        append(text, step.code_point.value_or(REPLACEMENT));
        bytes = bytes.subspan(step.length);
    }
    return text;
}

void append(std::string& out, char32_t cp) {
    // Must come before the length is chosen, or a surrogate would be written as three ill-formed
    // bytes.
    if (cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) cp = REPLACEMENT;
    const auto byte = [](char32_t bits) { return static_cast<char>(static_cast<std::uint8_t>(bits)); };
    if (cp < 0x80) {
        out += byte(cp);
    } else if (cp < 0x800) {
        out += byte(0xc0 | cp >> 6);
        out += byte(0x80 | (cp & 0x3f));
    } else if (cp < 0x10000) {
        out += byte(0xe0 | cp >> 12);
        out += byte(0x80 | (cp >> 6 & 0x3f));
        out += byte(0x80 | (cp & 0x3f));
    } else {
        out += byte(0xf0 | cp >> 18);
        out += byte(0x80 | (cp >> 12 & 0x3f));
        out += byte(0x80 | (cp >> 6 & 0x3f));
        out += byte(0x80 | (cp & 0x3f));
    }
}

std::string from_wide(const wchar_t* text) {
    std::string out;
    if (text == nullptr) return out;
    for (; *text != 0; ++text) {
        auto cp = static_cast<char32_t>(*text);
        if constexpr (sizeof(wchar_t) == 2) {
            // *text is not the terminator here, so text[1] is at worst the terminator, which fails
            // the low surrogate test.
            const auto next = static_cast<char32_t>(text[1]);
            if (cp >= 0xd800 && cp <= 0xdbff && next >= 0xdc00 && next <= 0xdfff) {
                // d83d de00 gives 0x10000 + (0x3d << 10) + 0x200 = U+1F600.
                cp = 0x10000 + ((cp - 0xd800) << 10) + (next - 0xdc00);
                ++text;
            }
        }
        // A surrogate left unpaired arrives here unchanged and is replaced by append.
        append(out, cp);
    }
    return out;
}

}  // namespace vexil::utf8

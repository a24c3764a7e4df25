// UTF-8 decoding and encoding, shared by everything in the library that
// reads or builds text: the selector, the serial number and hidapi's
// failure descriptions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vexil::utf8 {

// One decoding step at the start of a non-empty input: the code point of a
// well-formed sequence and its length, or no code point and the length of
// the maximal ill-formed subpart (at least 1). Well-formed excludes overlong
// forms, surrogates and values above U+10FFFF.
struct Step {
    std::optional<char32_t> code_point;
    std::size_t length = 1;
};

[[nodiscard]] Step decode_next(std::span<const std::uint8_t> bytes) noexcept;
[[nodiscard]] Step decode_next(std::string_view text) noexcept;

// Decodes the bytes, replacing each maximal ill-formed subpart with U+FFFD.
[[nodiscard]] std::string decode_lossy(std::span<const std::uint8_t> bytes);

// Appends the code point's UTF-8 form; surrogates and values above
// U+10FFFF become U+FFFD.
void append(std::string& out, char32_t code_point);

// A NUL-terminated wide string (UTF-32, or UTF-16 where wchar_t has 16
// bits) as UTF-8; unpaired surrogates become U+FFFD, NULL an empty string.
[[nodiscard]] std::string from_wide(const wchar_t* text);

}  // namespace vexil::utf8

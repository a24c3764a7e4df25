// Windows' wide strings and the program's UTF-8, both ways.
#pragma once

#include <string>
#include <string_view>

namespace vexil::tray::win32 {

// UTF-8 to UTF-16; invalid bytes become U+FFFD.
[[nodiscard]] std::wstring to_wide(std::string_view text);

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
[[nodiscard]] std::string to_utf8(std::wstring_view text);

// Copies `text` into a fixed field of `capacity` characters (the
// terminator included), cut short where it does not fit but never between
// the two halves of a surrogate pair.
void copy_truncated(std::wstring_view text, wchar_t* field, std::size_t capacity) noexcept;

}  // namespace vexil::tray::win32

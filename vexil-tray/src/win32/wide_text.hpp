// The program's UTF-8 as Windows' wide strings, and cut to fixed fields.
#pragma once

#include <string>
#include <string_view>

namespace vexil::tray::win32 {

// UTF-8 to UTF-16; invalid bytes become U+FFFD.
[[nodiscard]] std::wstring to_wide(std::string_view text);

// Copies `text` into a fixed field of `capacity` characters (the
// terminator included), cut short where it does not fit but never between
// the two halves of a surrogate pair.
void copy_truncated(std::wstring_view text, wchar_t* field, std::size_t capacity) noexcept;

}  // namespace vexil::tray::win32

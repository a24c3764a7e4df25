// Conversions through the system's own UTF-8 code page functions.
#include "wide_text.hpp"

// clang-format off
#include <windows.h>
// clang-format on

#include <algorithm>
#include <climits>

namespace vexil::tray::win32 {

std::wstring to_wide(std::string_view text) {
    if (text.empty() || text.size() > static_cast<std::size_t>(INT_MAX)) {
        return {};
    }
    const int length = static_cast<int>(text.size());
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    if (size <= 0) {
        return {};
    }
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), size);
    return wide;
}

void copy_truncated(std::wstring_view text, wchar_t* field, std::size_t capacity) noexcept {
    if (capacity == 0) {
        return;
    }
    std::size_t count = std::min(text.size(), capacity - 1);
    // A high surrogate whose low half was cut off would show as garbage.
    if (count > 0 && count < text.size() && IS_HIGH_SURROGATE(text[count - 1])) {
        --count;
    }
    text.copy(field, count);
    field[count] = L'\0';
}

}  // namespace vexil::tray::win32

// The icon's popup menu: the tray's line (disabled), "Open Vexil",
// "Refresh", "Quit".
#pragma once

// clang-format off
#include <windows.h>
// clang-format on

#include <cstdint>
#include <string_view>

namespace vexil::tray::win32 {

enum class MenuChoice : std::uint8_t { None, Open, Refresh, Quit };

// Shows the menu at `anchor` (screen coordinates) for `window` and waits
// for the user's choice; None when it was dismissed.
[[nodiscard]] MenuChoice show_menu(HWND window, std::wstring_view line, POINT anchor);

}  // namespace vexil::tray::win32

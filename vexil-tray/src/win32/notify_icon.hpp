// The notification-area icon of one window: Shell_NotifyIconW with
// version 4, identified by the window and an id (no GUID: a GUID ties the
// icon to one executable path, and the ZIP lets users move the program).
#pragma once

// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <string_view>

namespace vexil::tray::win32 {

class NotifyIcon {
public:
    // Events reach `window` as `callback_message`, the event in
    // LOWORD(lParam) and the anchor point in wParam.
    NotifyIcon(HWND window, UINT callback_message) noexcept;

    // Adds the icon (again after Explorer restarted) or updates it.
    // False when the shell refused, for example before the taskbar exists.
    bool show(HICON icon, std::wstring_view tip);
    // The warning balloon, which replaces the one shown before it; quiet
    // hours and full-screen programs hold it back.
    bool balloon(std::wstring_view title, std::wstring_view text);
    // Forgets that the icon was added, after the taskbar was recreated.
    void lost() noexcept { added_ = false; }
    void remove() noexcept;

private:
    [[nodiscard]] NOTIFYICONDATAW fields(UINT flags) const noexcept;

    HWND window_;
    UINT callback_message_;
    bool added_ = false;
};

}  // namespace vexil::tray::win32

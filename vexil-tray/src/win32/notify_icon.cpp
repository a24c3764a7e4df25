// Shell_NotifyIconW's calls for one icon.
#include "notify_icon.hpp"

#include <iterator>

#include "wide_text.hpp"

namespace vexil::tray::win32 {
namespace {

constexpr UINT ICON_ID = 1;

}  // namespace

NotifyIcon::NotifyIcon(HWND window, UINT callback_message) noexcept
    : window_(window), callback_message_(callback_message) {}

NOTIFYICONDATAW NotifyIcon::fields(UINT flags) const noexcept {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window_;
    data.uID = ICON_ID;
    data.uFlags = flags;
    data.uCallbackMessage = callback_message_;
    return data;
}

bool NotifyIcon::show(HICON icon, std::wstring_view tip) {
    // Version 4 shows the tooltip only when asked to (NIF_SHOWTIP).
    NOTIFYICONDATAW data = fields(NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP);
    data.hIcon = icon;
    copy_truncated(tip, data.szTip, std::size(data.szTip));
    if (added_) {
        return Shell_NotifyIconW(NIM_MODIFY, &data) != 0;
    }
    // A busy shell may time out and still add the icon: then it takes
    // updates, and adding it again would fail for good.
    if (Shell_NotifyIconW(NIM_ADD, &data) == 0 && Shell_NotifyIconW(NIM_MODIFY, &data) == 0) {
        return false;
    }
    added_ = true;
    // Version 4: the event and the anchor arrive in the callback's
    // parameters, and the context menu is its own event.
    data.uVersion = NOTIFYICON_VERSION_4;
    return Shell_NotifyIconW(NIM_SETVERSION, &data) != 0;
}

bool NotifyIcon::balloon(std::wstring_view title, std::wstring_view text) {
    if (!added_) {
        return false;
    }
    NOTIFYICONDATAW data = fields(NIF_INFO);
    data.dwInfoFlags = NIIF_WARNING | NIIF_RESPECT_QUIET_TIME;
    copy_truncated(title, data.szInfoTitle, std::size(data.szInfoTitle));
    copy_truncated(text, data.szInfo, std::size(data.szInfo));
    return Shell_NotifyIconW(NIM_MODIFY, &data) != 0;
}

void NotifyIcon::remove() noexcept {
    if (!added_) {
        return;
    }
    NOTIFYICONDATAW data = fields(0);
    Shell_NotifyIconW(NIM_DELETE, &data);
    added_ = false;
}

}  // namespace vexil::tray::win32

// TrackPopupMenuEx returns the chosen item itself (TPM_RETURNCMD), so the
// choice needs no WM_COMMAND round trip.
#include "tray_menu.hpp"

#include <memory>
#include <string>
#include <type_traits>

namespace vexil::tray::win32 {
namespace {

// Item ids; 0 is what TrackPopupMenuEx returns when nothing was chosen.
enum : UINT { LINE_ITEM = 1, OPEN_ITEM, REFRESH_ITEM, QUIT_ITEM };

struct MenuDestroy {
    void operator()(HMENU menu) const { DestroyMenu(menu); }
};

// A menu shows "&x" as an underlined x; the line is plain text.
std::wstring menu_text(std::wstring_view text) {
    std::wstring escaped;
    for (const wchar_t c : text) {
        if (c == L'&') {
            escaped += L'&';
        }
        escaped += c;
    }
    return escaped;
}

}  // namespace

MenuChoice show_menu(HWND window, std::wstring_view line, POINT anchor) {
    const std::unique_ptr<std::remove_pointer_t<HMENU>, MenuDestroy> menu{CreatePopupMenu()};
    if (menu == nullptr) {
        return MenuChoice::None;
    }
    const std::wstring title = menu_text(line);
    AppendMenuW(menu.get(), MF_STRING | MF_GRAYED, LINE_ITEM, title.c_str());
    AppendMenuW(menu.get(), MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu.get(), MF_STRING, OPEN_ITEM, L"Open Vexil");
    AppendMenuW(menu.get(), MF_STRING, REFRESH_ITEM, L"Refresh");
    AppendMenuW(menu.get(), MF_STRING, QUIT_ITEM, L"Quit");
    // In bold: what activating the icon does.
    SetMenuDefaultItem(menu.get(), OPEN_ITEM, FALSE);

    // Without the foreground, a click elsewhere would not close the menu.
    SetForegroundWindow(window);
    const UINT align = GetSystemMetrics(SM_MENUDROPALIGNMENT) != 0 ? TPM_RIGHTALIGN : TPM_LEFTALIGN;
    const auto chosen =
        static_cast<UINT>(TrackPopupMenuEx(menu.get(), TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON | align,
                                           anchor.x, anchor.y, window, nullptr));
    // Lets the foreground switch back, so the menu opens again next time.
    PostMessageW(window, WM_NULL, 0, 0);

    switch (chosen) {
        case OPEN_ITEM:
            return MenuChoice::Open;
        case REFRESH_ITEM:
            return MenuChoice::Refresh;
        case QUIT_ITEM:
            return MenuChoice::Quit;
        default:
            return MenuChoice::None;
    }
}

}  // namespace vexil::tray::win32

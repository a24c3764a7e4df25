// The Windows tray: a hidden top-level window owns the notification-area
// icon and runs the tray. Top-level, not message-only: only top-level
// windows receive the "TaskbarCreated" broadcast (Explorer restarted, the
// icon must be added again) and WM_POWERBROADCAST.
// First: windows.h defines `interface`, a name the library's header uses.
#include "tray_host.hpp"

#include "platform.hpp"
#include "tray.hpp"
#include "tray_options.hpp"
// clang-format off
#include <windows.h>
#include <windowsx.h>
// clang-format on

#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "icon_handle.hpp"
#include "notify_icon.hpp"
#include "tray_menu.hpp"
#include "wide_text.hpp"

namespace vexil::tray {
namespace {

constexpr const wchar_t* WINDOW_CLASS = L"VexilTray";
constexpr UINT ICON_MESSAGE = WM_APP + 1;
constexpr UINT_PTR READ_TIMER = 1;

std::shared_ptr<spdlog::logger> logger() {
    auto log = spdlog::get(std::string(TRAY_LOG_TARGET));
    return log != nullptr ? log : spdlog::default_logger();
}

class HostWindow final : public TrayHost {
public:
    explicit HostWindow(HINSTANCE instance);
    ~HostWindow() override;
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    [[nodiscard]] bool created() const noexcept { return window_ != nullptr; }
    // Takes the first reading, then runs the messages until the window
    // ends; returns the exit status.
    [[nodiscard]] int run(Tray& tray);

    void show(const TrayShown& shown, TrayChanges changed) override;
    void notify(const session::BatteryNotice& notice) override;

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
    void on_icon_event(UINT event, POINT anchor);
    // A scheduled reading now, then the timer set for the next one.
    void read_scheduled();
    // The menu opening or "Refresh": a reading unless one was made less
    // than Tray::MERGE_WINDOW ago. It runs at once: only the user's own
    // clicks ask for it, and the menu shows the fresh line.
    void read_on_demand();
    void end(int status);

    HINSTANCE instance_;
    HWND window_ = nullptr;
    UINT taskbar_created_;
    win32::NotifyIcon icon_{nullptr, ICON_MESSAGE};
    win32::IconHandle icon_handle_;
    std::wstring tip_;
    Tray* tray_ = nullptr;
    int status_ = 0;
};

HostWindow::HostWindow(HINSTANCE instance)
    : instance_(instance), taskbar_created_(RegisterWindowMessageW(L"TaskbarCreated")) {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = &HostWindow::procedure;
    window_class.hInstance = instance_;
    window_class.lpszClassName = WINDOW_CLASS;
    if (RegisterClassExW(&window_class) == 0) {
        logger()->error("cannot register the tray's window class (error {})", GetLastError());
        return;
    }
    // Never shown: it exists to receive the icon's and the system's messages.
    window_ = CreateWindowExW(0, WINDOW_CLASS, L"Vexil tray", WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr,
                              instance_, this);
    if (window_ == nullptr) {
        logger()->error("cannot create the tray's window (error {})", GetLastError());
        return;
    }
    icon_ = win32::NotifyIcon{window_, ICON_MESSAGE};
}

HostWindow::~HostWindow() {
    if (window_ != nullptr) {
        DestroyWindow(window_);
    }
    UnregisterClassW(WINDOW_CLASS, instance_);
}

int HostWindow::run(Tray& tray) {
    tray_ = &tray;
    read_scheduled();
    MSG message{};
    BOOL got = 0;
    while ((got = GetMessageW(&message, nullptr, 0, 0)) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    tray_ = nullptr;
    if (got < 0) {
        logger()->error("the tray's message loop failed (error {})", GetLastError());
        return 1;
    }
    return static_cast<int>(message.wParam);
}

void HostWindow::show(const TrayShown& shown, TrayChanges changed) {
    if (changed.face) {
        // The small icon size follows the display's scale.
        win32::IconHandle icon = win32::make_icon(render_icon(shown.face, GetSystemMetrics(SM_CXSMICON)));
        if (icon == nullptr) {
            logger()->warn("cannot make the tray icon (error {})", GetLastError());
        } else {
            icon_handle_ = std::move(icon);  // the shell copied the previous one
        }
    }
    tip_ = win32::to_wide(shown.line);
    if (!icon_.show(icon_handle_.get(), tip_)) {
        // Before the taskbar exists (a sign-in start), TaskbarCreated adds it.
        logger()->debug("the notification area did not take the icon yet");
    }
    logger()->debug("tray shows \"{}\"", shown.line);
}

void HostWindow::notify(const session::BatteryNotice& notice) {
    if (icon_.balloon(win32::to_wide(notice.title), win32::to_wide(notice.body))) {
        logger()->info("notified \"{}: {}\"", notice.title, notice.body);
    } else {
        logger()->warn("cannot show the notification \"{}: {}\"", notice.title, notice.body);
    }
}

void HostWindow::read_scheduled() {
    if (tray_ == nullptr) {
        return;
    }
    tray_->read(session::ReadingKind::Scheduled, local_clock_time(), std::chrono::steady_clock::now());
    const auto delay = std::chrono::duration_cast<std::chrono::milliseconds>(tray_->next_reading());
    SetTimer(window_, READ_TIMER,
             static_cast<UINT>(std::max<std::chrono::milliseconds::rep>(delay.count(), 1)), nullptr);
}

void HostWindow::read_on_demand() {
    if (tray_->ask_reading(std::chrono::steady_clock::now())) {
        tray_->read(session::ReadingKind::OnDemand, local_clock_time(), std::chrono::steady_clock::now());
    }
}

void HostWindow::on_icon_event(UINT event, POINT anchor) {
    if (tray_ == nullptr) {
        return;
    }
    switch (event) {
        case WM_CONTEXTMENU: {
            // The menu's line should be fresh when it opens.
            read_on_demand();
            switch (win32::show_menu(window_, win32::to_wide(tray_->shown().line), anchor)) {
                case win32::MenuChoice::Open:
                    tray_->open_window();
                    break;
                case win32::MenuChoice::Refresh:
                    read_on_demand();
                    break;
                case win32::MenuChoice::Quit:
                    end(0);
                    break;
                case win32::MenuChoice::None:
                    break;
            }
            break;
        }
        case NIN_SELECT:
        case NIN_KEYSELECT:
            tray_->open_window();
            break;
        default:
            break;
    }
}

void HostWindow::end(int status) {
    status_ = status;
    DestroyWindow(window_);
}

LRESULT HostWindow::handle(UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == taskbar_created_ && taskbar_created_ != 0) {
        icon_.lost();
        if (!icon_.show(icon_handle_.get(), tip_)) {
            logger()->warn("cannot add the tray icon again after the taskbar restarted");
        }
        return 0;
    }
    switch (message) {
        case ICON_MESSAGE:
            // Version 4: the event in the low word, the anchor in wParam.
            on_icon_event(LOWORD(lparam), POINT{GET_X_LPARAM(wparam), GET_Y_LPARAM(wparam)});
            return 0;
        case WM_TIMER:
            if (wparam == READ_TIMER) {
                read_scheduled();
            }
            return 0;
        case WM_POWERBROADCAST:
            // Awake again: the reading the sleep held back, by the schedule.
            if (wparam == PBT_APMRESUMEAUTOMATIC) {
                read_scheduled();
            }
            return TRUE;
        case WM_ENDSESSION:
            if (wparam != FALSE) {
                end(0);
            }
            return 0;
        case WM_CLOSE:
            end(0);
            return 0;
        case WM_DESTROY:
            KillTimer(window_, READ_TIMER);
            icon_.remove();
            PostQuitMessage(status_);
            return 0;
        case WM_NCDESTROY:
            window_ = nullptr;
            break;
        default:
            break;
    }
    return DefWindowProcW(window_, message, wparam, lparam);
}

LRESULT CALLBACK HostWindow::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        auto* host = static_cast<HostWindow*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
        host->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(host));
    }
    auto* host = reinterpret_cast<HostWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (host == nullptr) {
        return DefWindowProcW(window, message, wparam, lparam);
    }
    // An exception must not unwind through the system's code that called us.
    try {
        return host->handle(message, wparam, lparam);
    } catch (const std::exception& e) {
        logger()->error("the tray failed: {}", e.what());
    } catch (...) {
        logger()->error("the tray failed");
    }
    host->end(1);
    return 0;
}

}  // namespace

int run_tray(session::BatteryWatch watch) {
    // One tray per selection, across the session's processes; the mutex
    // goes with the process.
    const std::wstring instance = L"Local\\" + win32::to_wide(instance_name(watch.selector()));
    const std::unique_ptr<void, decltype(&CloseHandle)> running{
        CreateMutexW(nullptr, FALSE, instance.c_str()), &CloseHandle};
    if (running != nullptr && GetLastError() == ERROR_ALREADY_EXISTS) {
        std::fprintf(stderr, "%s\n", std::string(ALREADY_RUNNING).c_str());
        return 0;
    }
    HostWindow host{GetModuleHandleW(nullptr)};
    if (!host.created()) {
        return 1;
    }
    Tray tray{std::move(watch), host};
    return host.run(tray);
}

}  // namespace vexil::tray

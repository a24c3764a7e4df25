// Starting with the session on Windows: a value in the current user's Run
// key, which Explorer reads at sign-in. No GUID or fixed folder is involved,
// so a program moved with its ZIP only needs the value written again.
#include <fmt/format.h>

#include <memory>
#include <string_view>
#include <system_error>
#include <type_traits>

#include "command_line.hpp"
#include "platform.hpp"

// clang-format off
#include <windows.h>
// clang-format on

namespace vexil::tray {
namespace {

constexpr const wchar_t* RUN_KEY = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const wchar_t* RUN_VALUE = L"Vexil tray";

// With Windows' own text for the error (the run-time asks FormatMessage).
std::string failure(std::string_view what, LSTATUS code) {
    return fmt::format("cannot {} the current user's Run value \"Vexil tray\": {}", what,
                       std::system_category().message(static_cast<int>(code)));
}

struct KeyClose {
    void operator()(HKEY key) const { RegCloseKey(key); }
};

}  // namespace

std::optional<std::string> set_autostart(bool on, std::span<const std::string> options) {
    HKEY opened = nullptr;
    const LSTATUS open =
        RegCreateKeyExW(HKEY_CURRENT_USER, RUN_KEY, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &opened, nullptr);
    if (open != ERROR_SUCCESS) {
        return failure(on ? "write" : "remove", open);
    }
    const std::unique_ptr<std::remove_pointer_t<HKEY>, KeyClose> key{opened};

    if (!on) {
        const LSTATUS removed = RegDeleteValueW(key.get(), RUN_VALUE);
        // Already off is what was asked for.
        if (removed != ERROR_SUCCESS && removed != ERROR_FILE_NOT_FOUND) {
            return failure("remove", removed);
        }
        return std::nullopt;
    }

    const std::filesystem::path program = executable_path();
    if (program.empty()) {
        return failure("write", static_cast<LSTATUS>(GetLastError()));
    }
    const std::wstring line = win32::command_line(program, options);
    const auto bytes = static_cast<DWORD>((line.size() + 1) * sizeof(wchar_t));
    const LSTATUS written =
        RegSetValueExW(key.get(), RUN_VALUE, 0, REG_SZ, reinterpret_cast<const BYTE*>(line.c_str()), bytes);
    if (written != ERROR_SUCCESS) {
        return failure("write", written);
    }
    return std::nullopt;
}

}  // namespace vexil::tray

// Starts a program detached: its own process, no console of ours, no
// handles inherited, and no shell in between.
#include "command_line.hpp"
#include "platform.hpp"

// clang-format off
#include <windows.h>
// clang-format on

namespace vexil::tray {

bool launch(const std::filesystem::path& program, std::span<const std::string> arguments) {
    std::wstring line = win32::command_line(program, arguments);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // Without an application name, Windows finds the first token: a full
    // path as it is, a bare name in the usual places and on PATH, with
    // ".exe" added.
    if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE,
                       DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &startup,
                       &process) == 0) {
        return false;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

}  // namespace vexil::tray

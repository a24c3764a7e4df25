// A GUI-subsystem program gets no console. Started from one (cmd,
// PowerShell), it attaches to it, so what it prints is seen there.
// First: windows.h defines `interface`, a name the library's header uses.
#include "vexil/program.hpp"
// clang-format off
#include <windows.h>
// clang-format on

#include "standard_handles.hpp"

namespace vexil::program {

void attach_parent_console() noexcept {
    // A console program has its console already; started from Explorer
    // there is none to attach to.
    if (GetConsoleWindow() != nullptr || AttachConsole(ATTACH_PARENT_PROCESS) == 0) {
        return;
    }
    // Redirected to a file or a pipe: left as it is.
    for (const int fd : {1, 2}) {
        if (!win32::standard_handle_open(fd) || win32::standard_handle_is_console(fd)) {
            static_cast<void>(win32::reopen_standard(fd, L"CONOUT$"));
        }
    }
}

}  // namespace vexil::program

// Standard streams kept taken for the whole run on Windows. A GUI program,
// or one started with a stream closed, has no handle there; NUL fills it so
// a file opened later cannot take descriptor 0-2.
#include "standard_handles.hpp"
#include "vexil/program.hpp"

namespace vexil::program {

void protect_standard_streams() noexcept {
    for (int fd = 0; fd <= 2; ++fd) {
        if (!win32::standard_handle_open(fd)) {
            static_cast<void>(win32::reopen_standard(fd, L"NUL"));
        }
    }
}

// Windows has no SIGPIPE: a write to a closed pipe fails with an error.
void ignore_broken_pipes() noexcept {}

}  // namespace vexil::program

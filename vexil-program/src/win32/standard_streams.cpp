// Standard streams kept taken for the whole run on Windows. A GUI program,
// or one started with a stream closed, has no handle there; NUL fills it so
// a file opened later cannot take descriptor 0-2.
#include <fcntl.h>
#include <io.h>

#include "standard_handles.hpp"
#include "vexil/program.hpp"

namespace vexil::program {

void protect_standard_streams() noexcept {
    for (int fd = 0; fd <= 2; ++fd) {
        if (!win32::standard_handle_open(fd)) {
            static_cast<void>(win32::reopen_standard(fd, L"NUL"));
        }
        // Byte for byte, with the "\n" line ends the Linux programs write:
        // output saved or piped (JSON above all) is then the same on both.
        static_cast<void>(_setmode(fd, _O_BINARY));
    }
}

// Windows has no SIGPIPE: a write to a closed pipe fails with an error.
void ignore_broken_pipes() noexcept {}

}  // namespace vexil::program

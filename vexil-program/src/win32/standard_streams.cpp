// Descriptors 0-2 kept taken for the whole run, on Windows. A program
// started without a console or with a handle closed has C run-time
// descriptors 0-2 free, and a file opened later would land on one of them.
#include <fcntl.h>
#include <io.h>

#include "vexil/program.hpp"

namespace vexil::program {

void protect_standard_streams() noexcept {
    // _open takes the lowest free number, so filling them in order puts
    // each NUL exactly on the free descriptor.
    for (int fd = 0; fd <= 2; ++fd) {
        if (_get_osfhandle(fd) != -1) continue;
        static_cast<void>(_open("NUL", fd == 0 ? _O_RDONLY : _O_WRONLY));
    }
}

// Windows has no SIGPIPE: a write to a closed pipe fails with an error,
// which the program's output path reports.
void ignore_broken_pipes() noexcept {}

}  // namespace vexil::program

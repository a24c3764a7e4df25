// Keeping descriptors 0-2 taken for the whole run.
#include <fcntl.h>
#include <unistd.h>

#include "vexil/session.hpp"

namespace vexil::session {

void protect_standard_streams() noexcept {
    // open() takes the lowest free number, so filling them in order puts
    // each /dev/null exactly on the closed descriptor.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1) {
            continue;
        }
        // The lower numbers are open by now, so this one is the lowest free.
        static_cast<void>(open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY));
    }
}

}  // namespace vexil::session

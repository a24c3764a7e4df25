// Descriptors 0-2 kept taken for the whole run, and SIGPIPE ignored, on
// POSIX systems.
#include <fcntl.h>
#include <unistd.h>

#include <csignal>

#include "vexil/program.hpp"

namespace vexil::program {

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

void ignore_broken_pipes() noexcept { std::signal(SIGPIPE, SIG_IGN); }

}  // namespace vexil::program

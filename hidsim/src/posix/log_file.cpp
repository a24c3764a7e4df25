// The traffic log file on POSIX systems.
#include "log_file.hpp"

#include <fcntl.h>
#include <unistd.h>

namespace hidsim::detail {

int open_log_file(const char* path) noexcept {
    return ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
}

void append_log_line(int fd, std::string_view line) noexcept {
    [[maybe_unused]] const auto written = ::write(fd, line.data(), line.size());
}

void close_log_file(int fd) noexcept { ::close(fd); }

}  // namespace hidsim::detail

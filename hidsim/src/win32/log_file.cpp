// The traffic log file on Windows, through the C run-time's descriptors.
#include "log_file.hpp"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

namespace hidsim::detail {

int open_log_file(const char* path) noexcept {
    return ::_open(path, _O_WRONLY | _O_CREAT | _O_APPEND | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}

void append_log_line(int fd, std::string_view line) noexcept {
    [[maybe_unused]] const int written = ::_write(fd, line.data(), static_cast<unsigned>(line.size()));
}

void close_log_file(int fd) noexcept { ::_close(fd); }

}  // namespace hidsim::detail

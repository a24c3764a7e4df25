// The traffic log file (HIDSIM_LOG), one implementation per platform.
#pragma once

#include <string_view>

namespace hidsim::detail {

// Opens `path` for appending, not inherited by child processes; -1 when it
// cannot be opened.
int open_log_file(const char* path) noexcept;

// Appends `line` with one write, so a reader never sees half a line.
void append_log_line(int fd, std::string_view line) noexcept;

void close_log_file(int fd) noexcept;

}  // namespace hidsim::detail

// Reopening one standard stream onto a device, for the Windows files that
// fill closed streams and attach to a console.
#pragma once

namespace vexil::program::win32 {

// Whether standard descriptor fd (0-2) leads somewhere: the process's
// standard handle is set and names an open file, pipe or device.
[[nodiscard]] bool standard_handle_open(int fd) noexcept;

// Whether standard descriptor fd (0-2) is a console.
[[nodiscard]] bool standard_handle_is_console(int fd) noexcept;

// Points standard descriptor fd (0-2) at `device` (L"NUL", L"CONOUT$"):
// the process's standard handle, the C runtime's descriptor and its stdio
// stream all lead there afterwards. False when the device cannot be opened.
bool reopen_standard(int fd, const wchar_t* device) noexcept;

}  // namespace vexil::program::win32

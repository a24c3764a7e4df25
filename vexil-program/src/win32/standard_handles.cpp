/*
 * Answers whether a standard descriptor is usable and points one at a device by name. A standard
 * stream has three views here: the process handle, the C runtime descriptor and the stdio stream.
 * The checks read the first, while reopen_standard opens the device and then updates descriptor,
 * handle and stream in turn.
 */
#include "standard_handles.hpp"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>

namespace vexil::program::win32 {
namespace {

DWORD handle_id(int fd) {
    switch (fd) {
        case 0:
            return STD_INPUT_HANDLE;
        case 1:
            return STD_OUTPUT_HANDLE;
        default:
            return STD_ERROR_HANDLE;
    }
}

std::FILE* stream_of(int fd) {
    switch (fd) {
        case 0:
            return stdin;
        case 1:
            return stdout;
        default:
            return stderr;
    }
}

}  // namespace

bool standard_handle_open(int fd) noexcept {
    const HANDLE handle = GetStdHandle(handle_id(fd));
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    // FILE_TYPE_UNKNOWN with an error: a closed or stale handle.
    return GetFileType(handle) != FILE_TYPE_UNKNOWN || GetLastError() == NO_ERROR;
}

bool standard_handle_is_console(int fd) noexcept {
    DWORD mode = 0;
    return standard_handle_open(fd) && GetConsoleMode(GetStdHandle(handle_id(fd)), &mode) != 0;
}

bool reopen_standard(int fd, const wchar_t* device) noexcept {
    const bool input = fd == 0;
    // Read and write both: console functions (colours, modes) need both.
    const HANDLE handle = CreateFileW(device, GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    // On success the descriptor owns the handle and closing it closes both; only on failure must
    // the handle be closed here.
    const int opened =
        _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), input ? _O_RDONLY : _O_WRONLY);
    if (opened < 0) {
        CloseHandle(handle);
        return false;
    }
    // With fd free the open may land on it directly; otherwise _dup2 copies it there, returning 0
    // on success, and the spare is closed.
    if (opened != fd) {
        const int moved = _dup2(opened, fd);
        _close(opened);
        if (moved != 0) {
            return false;
        }
    }
    // Read back from fd, because after a copy _close has released the original handle.
    SetStdHandle(handle_id(fd), reinterpret_cast<HANDLE>(_get_osfhandle(fd)));
    // A GUI program's stream may have no descriptor at all; it gets its own.
    std::FILE* stream = stream_of(fd);
    if (_fileno(stream) != fd) {
        return _wfreopen(device, input ? L"r" : L"w", stream) != nullptr;
    }
    std::clearerr(stream);
    return true;
}

}  // namespace vexil::program::win32

// Win32 calls: a temporary file created new beside the target, flushed,
// then moved over the target in one step.
#include "file_writing.hpp"

#include <algorithm>
#include <string>
// clang-format off
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// clang-format on

namespace vexil::cli {
namespace {

// Writes new content to a temporary file in the target's own directory and moves it over the
// target only once every byte is written and flushed, so a failure before the move leaves the old
// target as it was. Win32 failures come back as error codes in the system category. The thread's
// last-error value must be read before any cleanup call, since closing or deleting can overwrite
// it. Deleting a file is separate, and an absent file counts there as a normal result.
std::error_code last_error() { return {static_cast<int>(GetLastError()), std::system_category()}; }

// A handle closed when it goes out of scope.
struct Handle {
    explicit Handle(HANDLE opened) : value(opened) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() {
        // CreateFileW reports failure as INVALID_HANDLE_VALUE, not null, so that value marks a
        // handle with nothing to close.
        if (value != INVALID_HANDLE_VALUE) CloseHandle(value);
    }
    HANDLE value;
};

bool write_all(HANDLE file, std::string_view content) {
    // WriteFile may accept fewer bytes than asked, so the view advances by the reported count.
    // Empty content succeeds without a write.
    while (!content.empty()) {
        DWORD written = 0;
        // A size_t can exceed a DWORD, so writes are capped at 1 MiB: 2.5 MiB goes out as 1, 1 and
        // 0.5.
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(content.size(), 1U << 20));
        if (!WriteFile(file, content.data(), chunk, &written, nullptr)) return false;
        content.remove_prefix(written);
    }
    return true;
}

}  // namespace

std::expected<WrittenFile, std::error_code> write_file_atomically(const std::filesystem::path& dir,
                                                                  std::string_view name,
                                                                  std::string_view content) {
    const std::filesystem::path target = dir / std::filesystem::path{name};
    // CREATE_NEW never opens what is there already; the process id keeps
    // two programs apart.
    const std::filesystem::path temporary = dir / (L"." + std::filesystem::path{name}.wstring() + L"." +
                                                   std::to_wstring(GetCurrentProcessId()) + L".tmp");
    {
        // Share mode 0 bars other opens while the handle lives, so the enclosing block must end,
        // closing it, before the move.
        Handle file{CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr)};
        if (file.value == INVALID_HANDLE_VALUE) return std::unexpected(last_error());
        if (!write_all(file.value, content) || !FlushFileBuffers(file.value)) {
            const std::error_code error = last_error();
            // The unshared file can't be deleted while open, so it is closed by hand; the invalid
            // value then stops the destructor closing it twice.
            CloseHandle(file.value);
            file.value = INVALID_HANDLE_VALUE;
            DeleteFileW(temporary.c_str());
            return std::unexpected(error);
        }
    }
    if (!MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const std::error_code error = last_error();
        DeleteFileW(temporary.c_str());
        return std::unexpected(error);
    }
    return WrittenFile{};
}

std::expected<bool, std::error_code> remove_file(const std::filesystem::path& path) {
    if (DeleteFileW(path.c_str())) return true;
    const DWORD error = GetLastError();
    // Already gone is not a failure: the caller gets false, and true only when this call deleted
    // the file.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return false;
    return std::unexpected(std::error_code{static_cast<int>(error), std::system_category()});
}

}  // namespace vexil::cli

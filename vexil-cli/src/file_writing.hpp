// Writing and removing one file safely: the udev rules, the models file.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

namespace vexil::cli {

// A file in place. The rename is durable only once the directory is
// synced; `sync_error` says why that failed.
struct WrittenFile {
    std::optional<std::error_code> sync_error;
};

// Writes `content` to dir/name atomically: a fresh temporary file in `dir`
// (created exclusively, so nothing planted there is followed), mode 0644
// whatever the umask, flushed to disk, then renamed over dir/name, then the
// directory synced. On an error dir/name is unchanged and the temporary
// file is gone.
[[nodiscard]] std::expected<WrittenFile, std::error_code> write_file_atomically(
    const std::filesystem::path& dir, std::string_view name, std::string_view content);

// Removes `path`; true if it existed, false if there was nothing to remove.
[[nodiscard]] std::expected<bool, std::error_code> remove_file(const std::filesystem::path& path);

}  // namespace vexil::cli

// Plain POSIX calls: mkstemp for an exclusive temporary file, fsync, rename.
#include "file_writing.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

namespace vexil::cli {
namespace {

// Readable by every user: rules for udev, added models for every program.
constexpr mode_t FILE_MODE = 0644;

std::error_code last_error() { return {errno, std::generic_category()}; }

// An exclusively created temporary file; removed again unless released.
class TemporaryFile {
public:
    explicit TemporaryFile(std::string path_template)
        : path_(std::move(path_template)), fd_(mkostemp(path_.data(), O_CLOEXEC)), created_(fd_ >= 0) {}
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        (void)close_fd();
        if (created_ && !released_) {
            unlink(path_.c_str());
        }
    }

    [[nodiscard]] bool created() const { return created_; }
    [[nodiscard]] int fd() const { return fd_; }
    [[nodiscard]] const std::string& path() const { return path_; }
    // Closes the descriptor; false when close reports a late write error.
    [[nodiscard]] bool close_fd() {
        if (fd_ < 0) return true;
        const int result = close(fd_);
        fd_ = -1;
        return result == 0;
    }
    void release() { released_ = true; }

private:
    std::string path_;
    int fd_;
    bool created_;
    bool released_ = false;
};

bool write_all(int fd, std::string_view content) {
    while (!content.empty()) {
        const ssize_t written = write(fd, content.data(), content.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        content.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Makes the rename itself durable.
bool sync_directory(const std::filesystem::path& dir) {
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = fsync(fd) == 0;
    const int saved = errno;
    close(fd);
    errno = saved;
    return synced;
}

}  // namespace

std::expected<WrittenFile, std::error_code> write_file_atomically(const std::filesystem::path& dir,
                                                                  std::string_view name,
                                                                  std::string_view content) {
    // A dot name ending in random characters: udev reads only *.rules.
    TemporaryFile temporary((dir / ("." + std::string{name} + ".XXXXXX")).string());
    if (!temporary.created()) return std::unexpected(last_error());
    if (fchmod(temporary.fd(), FILE_MODE) != 0 || !write_all(temporary.fd(), content) ||
        fsync(temporary.fd()) != 0 || !temporary.close_fd()) {
        return std::unexpected(last_error());
    }
    const std::filesystem::path target = dir / name;
    if (rename(temporary.path().c_str(), target.c_str()) != 0) return std::unexpected(last_error());
    temporary.release();
    if (!sync_directory(dir)) return WrittenFile{last_error()};
    return WrittenFile{};
}

std::expected<bool, std::error_code> remove_file(const std::filesystem::path& path) {
    if (unlink(path.c_str()) == 0) return true;
    if (errno == ENOENT) return false;
    return std::unexpected(last_error());
}

}  // namespace vexil::cli

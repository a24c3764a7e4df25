// The exchange lock on POSIX systems: flock on a descriptor of the device
// node itself. There is no lock file to create or clean up, and every
// process that may open the node (root and the user alike) can lock it.
#include "exchange_lock.hpp"

#include <fcntl.h>
#include <spdlog/spdlog.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace vexil {

struct ExchangeLock {
    int fd = -1;
};

namespace {

using Clock = std::chrono::steady_clock;

// The pauses between attempts grow from FIRST_RETRY to LAST_RETRY: a short
// wait for an exchange about to end, without spinning through a long one.
// flock has no timeout of its own, and a blocking flock could only be cut
// short by a signal.
constexpr std::chrono::microseconds FIRST_RETRY{50};
constexpr std::chrono::microseconds LAST_RETRY{500};

void say_no_lock(const std::string& path, std::string_view why) {
    if (const auto log = spdlog::get(std::string(TRANSPORT_LOG_TARGET))) {
        log->debug("no exchange lock for {:?}: {}; other programs' exchanges may interleave", path, why);
    }
}

}  // namespace

void ExchangeLockCloser::operator()(ExchangeLock* lock) const noexcept {
    ::close(lock->fd);
    delete lock;
}

ExchangeLockPtr open_exchange_lock(std::string_view unit) {
    // Read-only suffices for flock and needs no more than hidapi's own
    // open. O_NONBLOCK: a path that is a FIFO or a terminal must not make
    // the open wait.
    const std::string path(unit);
    const int fd = path.empty() ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        say_no_lock(path, path.empty() ? "opened without a path" : std::strerror(errno));
        return nullptr;
    }
    // A file system without flock fails here rather than on every exchange.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno != EWOULDBLOCK) {
        say_no_lock(path, std::string("flock: ") + std::strerror(errno));
        ::close(fd);
        return nullptr;
    }
    ::flock(fd, LOCK_UN);
    return ExchangeLockPtr(new ExchangeLock{fd});
}

Result<void> acquire(ExchangeLock& lock) {
    const auto deadline = Clock::now() + EXCHANGE_LOCK_TIMEOUT;
    std::chrono::microseconds pause = FIRST_RETRY;
    while (::flock(lock.fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) {
            return std::unexpected(
                DeviceError::hid(std::string("cannot lock the mouse: ") + std::strerror(errno)));
        }
        if (Clock::now() >= deadline) return std::unexpected(lock_timeout_error());
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, LAST_RETRY);
    }
    return {};
}

void release(ExchangeLock& lock) noexcept { ::flock(lock.fd, LOCK_UN); }

}  // namespace vexil

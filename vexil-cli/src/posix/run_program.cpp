/*
 * Starts a child process and blocks until it ends, folding its exit code, death by signal or
 * failure to start into one expected value.
 */
#include "run_program.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <vector>

extern char** environ;

namespace vexil::cli {
namespace {

constexpr int SIGNAL_STATUS_BASE = 128;

}  // namespace

std::expected<int, std::error_code> run_program(std::span<const std::string> argv) {
    if (argv.empty()) return std::unexpected(std::make_error_code(std::errc::invalid_argument));
    std::vector<char*> pointers;
    pointers.reserve(argv.size() + 1);
    for (const std::string& arg : argv) {
        // posix_spawnp takes char* for historical reasons; it does not write.
        pointers.push_back(const_cast<char*>(arg.c_str()));
    }
    // The vector handed to exec must end in a null pointer. The other entries borrow argv's
    // strings, which outlive the call.
    pointers.push_back(nullptr);

    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, pointers[0], nullptr, nullptr, pointers.data(), environ);
    // posix_spawnp returns its error number instead of setting errno, so the result itself becomes
    // the error code.
    if (spawned != 0) return std::unexpected(std::error_code{spawned, std::generic_category()});

    int status = 0;
    // A signal handler can interrupt the wait; without the retry the child would be left unreaped.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return std::unexpected(std::error_code{errno, std::generic_category()});
    }
    // A child killed by signal 9 gives 128 + 9 = 137.
    if (WIFSIGNALED(status)) return SIGNAL_STATUS_BASE + WTERMSIG(status);
    return WEXITSTATUS(status);
}

}  // namespace vexil::cli

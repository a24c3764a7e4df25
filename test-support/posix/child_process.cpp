/*
 * Starts a program with fork and execve, waits for it, and returns its exit status with what it
 * wrote. Output goes to temporary files rather than pipes, so a child that prints a lot never
 * waits for a reader. Argument, environment and path strings are built before the fork, because
 * the child may only make async-signal-safe calls and so must not allocate.
 */
#include "child_process.hpp"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>

extern char** environ;

namespace vexil::test {
namespace {

// A file for the child's output, so nothing can block; removed again.
class CaptureFile {
public:
    CaptureFile() {
        std::string pattern = testing::TempDir() + "vexil_child_XXXXXX";
        fd_ = mkostemp(pattern.data(), O_CLOEXEC);
        // Copied only now, since mkostemp replaces the X's in pattern with the name it chose.
        path_ = pattern;
        // The child may run as another user.
        if (fd_ >= 0) fchmod(fd_, 0666);
    }
    // A copy would close the same descriptor and unlink the same path a second time.
    CaptureFile(const CaptureFile&) = delete;
    CaptureFile& operator=(const CaptureFile&) = delete;
    ~CaptureFile() {
        if (fd_ >= 0) {
            close(fd_);
            unlink(path_.c_str());
        }
    }
    [[nodiscard]] int fd() const { return fd_; }
    // Opens the file anew by path, so reading starts at the beginning, wherever the child's writes
    // left the shared offset.
    [[nodiscard]] std::string text() const {
        std::ifstream in(path_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    int fd_ = -1;
    std::string path_;
};

std::vector<std::string> environment(const EnvChanges& changes) {
    EnvChanges all;
    for (const std::string_view name : CLEARED_VARIABLES) {
        all[std::string{name}] = std::nullopt;
    }
    // Applied after the cleared names, so a test can give one back: DISPLAY starts as nullopt, and
    // a change to ":1" yields "DISPLAY=:1".
    for (const auto& [name, value] : changes) {
        all[name] = value;
    }
    std::vector<std::string> text;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view variable{*entry};
        // Inherited entries named in the map are dropped here, so the loop below adds no
        // duplicate.
        if (!all.contains(std::string{variable.substr(0, variable.find('='))})) {
            text.emplace_back(variable);
        }
    }
    for (const auto& [name, value] : all) {
        if (value) text.push_back(name + "=" + *value);
    }
    return text;
}

// The result points into strings, which must outlive it unchanged. The final null ends the list,
// as execve requires.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (std::string& s : strings) {
        result.push_back(s.data());
    }
    result.push_back(nullptr);
    return result;
}

}  // namespace

Outcome run_program(const std::string& program, const std::vector<std::string>& args,
                    const RunOptions& options) {
    const CaptureFile out;
    const CaptureFile err;
    Outcome outcome;
    if (out.fd() < 0 || err.fd() < 0) {
        ADD_FAILURE() << "cannot create the capture files";
        return outcome;
    }

    std::vector<std::string> argv_text{program};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<std::string> env_text = environment(options.env);
    std::vector<char*> argv = pointers(argv_text);
    std::vector<char*> envp = pointers(env_text);

    // A pipe nobody reads from any more.
    int pipe_fds[2] = {-1, -1};
    if (options.stdout_to == StdoutTo::ClosedPipe) {
        if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "cannot create a pipe";
            return outcome;
        }
        // Closed before the fork, so no process holds a reading end and the child's writes fail.
        close(pipe_fds[0]);
    }
    const std::string cwd = options.cwd ? options.cwd->string() : std::string{};

    const pid_t pid = fork();
    if (pid < 0) {
        ADD_FAILURE() << "cannot fork";
        return outcome;
    }
    if (pid == 0) {
        // Only async-signal-safe calls from here to exec.
        const int null_fd = open("/dev/null", O_RDONLY);
        int out_fd = out.fd();
        if (options.stdout_to == StdoutTo::DevFull) out_fd = open("/dev/full", O_WRONLY);
        if (options.stdout_to == StdoutTo::ClosedPipe) out_fd = pipe_fds[1];
        // dup2 leaves close-on-exec off on the copies, so only these three survive execve from
        // here.
        if (null_fd < 0 || out_fd < 0 || dup2(null_fd, STDIN_FILENO) < 0 || dup2(out_fd, STDOUT_FILENO) < 0 ||
            dup2(err.fd(), STDERR_FILENO) < 0) {
            _exit(127);
        }
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(125);
        // Groups go first: after setuid gives up root, the other two calls would be refused.
        if (options.uid &&
            (setgroups(0, nullptr) != 0 || setgid(*options.uid) != 0 || setuid(*options.uid) != 0)) {
            _exit(126);
        }
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    if (pipe_fds[1] >= 0) close(pipe_fds[1]);
    int wait_status = 0;
    while (waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by a signal keeps the status -1.
    if (WIFEXITED(wait_status)) outcome.status = WEXITSTATUS(wait_status);
    outcome.out = out.text();
    outcome.err = err.text();
    return outcome;
}

// Quotes are not escaped: "vexil" with {"a b", ""} gives vexil 'a b' ''.
std::string describe(std::string_view name, const std::vector<std::string>& args) {
    std::string text{name};
    for (const std::string& arg : args) {
        text += " '" + arg + "'";
    }
    return text;
}

}  // namespace vexil::test

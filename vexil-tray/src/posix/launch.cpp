// Starting the window detached: a double fork, so the program is adopted
// by init and never waits as a zombie of the tray, and an error pipe, so
// an exec that fails is reported rather than lost in the grandchild.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform.hpp"

namespace vexil::tray {
namespace {

// In a forked child: the signal state a fresh program expects. The tray
// blocks the signals it reads from a descriptor, and a blocked mask
// survives exec.
void reset_signals() noexcept {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (const int signal_number : {SIGTERM, SIGINT, SIGPIPE, SIGCHLD, SIGHUP}) {
        ::signal(signal_number, SIG_DFL);
    }
}

}  // namespace

bool launch(const std::filesystem::path& program, std::span<const std::string> arguments) {
    // Built before forking: only async-signal-safe calls run in the child.
    std::vector<std::string> words{program.string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    int error_pipe[2];
    if (pipe2(error_pipe, O_CLOEXEC) != 0) return false;

    const pid_t child = fork();
    if (child < 0) {
        close(error_pipe[0]);
        close(error_pipe[1]);
        return false;
    }
    if (child == 0) {
        close(error_pipe[0]);
        setsid();
        reset_signals();
        const pid_t grandchild = fork();
        if (grandchild < 0) {
            const int error = errno;
            (void)!write(error_pipe[1], &error, sizeof error);
            _exit(1);
        }
        if (grandchild == 0) {
            execvp(argv[0], argv.data());
            const int error = errno;
            (void)!write(error_pipe[1], &error, sizeof error);
            _exit(127);
        }
        _exit(0);
    }

    close(error_pipe[1]);
    int exec_error = 0;
    ssize_t got = 0;
    do {
        got = read(error_pipe[0], &exec_error, sizeof exec_error);
    } while (got < 0 && errno == EINTR);
    close(error_pipe[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Nothing read: the exec succeeded and closed the pipe.
    return got == 0;
}

}  // namespace vexil::tray

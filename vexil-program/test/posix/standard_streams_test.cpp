// Closed standard descriptors are filled with /dev/null, open ones are kept.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>
#include <vexil/program.hpp>

#include "../standard_streams_cases.hpp"

namespace vexil::program {
namespace {

// Whether fd is open on /dev/null.
bool is_dev_null(int fd) {
    struct stat fd_stat {};
    struct stat null_stat {};
    return fstat(fd, &fd_stat) == 0 && stat("/dev/null", &null_stat) == 0 &&
           fd_stat.st_rdev == null_stat.st_rdev && S_ISCHR(fd_stat.st_mode);
}

// Runs `closing` descriptors closed in a child, then protect_standard_streams,
// and reports which descriptors 0-2 ended on /dev/null (bit per fd), or -1.
int run_child(const std::vector<int>& closing) {
    const pid_t child = fork();
    if (child == 0) {
        // The exit code carries the answer, so nothing needs a descriptor.
        for (const int fd : closing) close(fd);
        protect_standard_streams();
        int bits = 0;
        for (int fd = 0; fd <= 2; ++fd) {
            if (fcntl(fd, F_GETFD) == -1) _exit(100);
            if (is_dev_null(fd)) bits |= 1 << fd;
        }
        // A file opened now must not land on a standard descriptor.
        const int later = open("/proc/self/stat", O_RDONLY);
        _exit(later <= 2 ? 101 : bits);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class StandardStreams : public ::testing::TestWithParam<StreamsCase> {};

TEST_P(StandardStreams, EveryClosedOneEndsOnDevNullAndNewFilesGoAbove) {
    // The parent's own descriptors may be anything (a terminal, a pipe, even
    // /dev/null under CTest); compare against what the child inherited.
    int inherited = 0;
    for (int fd = 0; fd <= 2; ++fd) {
        if (is_dev_null(fd)) inherited |= 1 << fd;
    }
    int expected = inherited;
    for (const int fd : GetParam().closed) expected |= 1 << fd;
    EXPECT_EQ(run_child(GetParam().closed), expected);
}

INSTANTIATE_TEST_SUITE_P(Session, StandardStreams, ::testing::ValuesIn(STREAMS_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vexil::program

// Closed standard descriptors are filled with NUL, open ones are kept, on
// Windows: in this process, with the originals restored after each case.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>

#include <array>
#include <string>
#include <vector>
#include <vexil/program.hpp>

#include "../standard_streams_cases.hpp"

namespace vexil::program {
namespace {

struct Outcome {
    int open_bits = 0;  // which of 0-2 are open after protect_standard_streams
    int later = -1;     // the descriptor a file opened after it gets
};

// Closes `closing`, runs protect_standard_streams, looks, and puts the
// original descriptors back, so the test's own output is unharmed.
Outcome run_closing(const std::vector<int>& closing) {
    std::array<int, 3> saved{};
    for (int fd = 0; fd <= 2; ++fd) saved[static_cast<std::size_t>(fd)] = _dup(fd);
    for (const int fd : closing) _close(fd);
    protect_standard_streams();
    Outcome outcome;
    for (int fd = 0; fd <= 2; ++fd) {
        if (_get_osfhandle(fd) != -1) outcome.open_bits |= 1 << fd;
    }
    outcome.later = _open("NUL", _O_RDONLY);
    if (outcome.later >= 0) _close(outcome.later);
    for (int fd = 0; fd <= 2; ++fd) {
        const int copy = saved[static_cast<std::size_t>(fd)];
        if (copy < 0) continue;
        _dup2(copy, fd);
        _close(copy);
    }
    return outcome;
}

class StandardStreams : public ::testing::TestWithParam<StreamsCase> {};

TEST_P(StandardStreams, EveryClosedOneIsTakenAndNewFilesGoAbove) {
    const Outcome outcome = run_closing(GetParam().closed);
    EXPECT_EQ(outcome.open_bits, 0b111);
    EXPECT_GT(outcome.later, 2);
}

INSTANTIATE_TEST_SUITE_P(Program, StandardStreams, ::testing::ValuesIn(STREAMS_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vexil::program

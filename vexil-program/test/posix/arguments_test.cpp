// On POSIX systems the arguments are argv's bytes, unchanged.
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <vexil/program.hpp>

namespace vexil::program {
namespace {

struct ArgumentsCase {
    const char* name;
    std::vector<std::string> argv;
};

class Utf8Arguments : public testing::TestWithParam<ArgumentsCase> {};

TEST_P(Utf8Arguments, AreArgvAsItIs) {
    // A copy, because argv needs writable char pointers and GetParam() is const. It must not
    // change size once the pointers into it are taken.
    std::vector<std::string> storage = GetParam().argv;
    std::vector<char*> argv;
    for (std::string& argument : storage) {
        argv.push_back(argument.data());
    }
    // Ends the array as main()'s argv does and is not counted in argc. In the None case it is the
    // only element, with argc 0, and the result must be empty.
    argv.push_back(nullptr);
    EXPECT_EQ(utf8_arguments(static_cast<int>(storage.size()), argv.data()), GetParam().argv);
}

// The bytes ff fe are not valid UTF-8 and must still pass through unaltered; the empty argument
// must not be lost.
INSTANTIATE_TEST_SUITE_P(
    Arguments, Utf8Arguments,
    testing::Values(ArgumentsCase{"NameOnly", {"vexil-gui"}},
                    ArgumentsCase{"Options", {"vexil-gui", "-vv", "--device", "1532:0084"}},
                    ArgumentsCase{"Utf8AndEmpty", {"vexil", "--device", "\xc3\xa9t\xc3\xa9", ""}},
                    ArgumentsCase{"NotUtf8", {"vexil", "\xff\xfe"}}, ArgumentsCase{"None", {}}),
    [](const testing::TestParamInfo<ArgumentsCase>& info) { return std::string{info.param.name}; });

TEST(AttachParentConsole, LeavesTheStandardStreamsAlone) {
    const std::FILE* out = stdout;
    const int out_fd = fileno(stdout);
    const int err_fd = fileno(stderr);
    attach_parent_console();
    EXPECT_EQ(stdout, out);
    EXPECT_EQ(fileno(stdout), out_fd);
    EXPECT_EQ(fileno(stderr), err_fd);
}

}  // namespace
}  // namespace vexil::program

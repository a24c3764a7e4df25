// A clean simulated bus for each in-process test, and running one command
// line through the command's own code.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <hidsim/hidsim.hpp>
#include <hidsim/test_mice.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace vexil::cli::test {

using hidsim::sim_mouse;

struct CommandRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Parses `args` and runs the command as main does, in this process.
CommandRun run_command(const std::vector<std::string>& args);

class SimBus : public testing::Test {
protected:
    void SetUp() override { hidsim::reset(); }
    void TearDown() override { hidsim::reset(); }
};

}  // namespace vexil::cli::test

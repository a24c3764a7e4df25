// A clean simulated bus for each in-process test, and running one command
// line through the command's own code.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <hidsim/hidsim.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace vexil::cli::test {

inline hidsim::MouseConfig sim_mouse(std::uint16_t product_id) {
    hidsim::MouseConfig config;
    config.product_id = product_id;
    return config;
}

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

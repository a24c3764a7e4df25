// Simulated mice for the session tests.
#pragma once

#include <cstdint>
#include <hidsim/hidsim.hpp>

namespace vexil::session::test {

// A mouse with hidsim's default state.
inline hidsim::MouseConfig sim_mouse(std::uint16_t product_id) {
    hidsim::MouseConfig config;
    config.product_id = product_id;
    return config;
}

}  // namespace vexil::session::test

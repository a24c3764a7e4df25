// Simulated mice as tests and benchmarks set them up: hidsim's default
// state, with one thing changed.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "hidsim/hidsim.hpp"

namespace hidsim {

// Top-level collections as Windows lists a mouse's interface. Only the mouse
// collection carries the feature reports.
inline constexpr Collection MOUSE_COLLECTION{0x0001, 0x0002, true};
inline constexpr Collection KEYBOARD_COLLECTION{0x0001, 0x0006, false};
inline constexpr Collection CONSUMER_COLLECTION{0x000c, 0x0001, false};

// A mouse of this model with hidsim's default state.
[[nodiscard]] inline MouseConfig sim_mouse(std::uint16_t product_id) {
    MouseConfig config;
    config.product_id = product_id;
    return config;
}

// One whose open fails with this strerror-style text.
[[nodiscard]] inline MouseConfig refusing_mouse(std::uint16_t product_id, std::string open_error) {
    MouseConfig config = sim_mouse(product_id);
    config.faults.open_error = std::move(open_error);
    return config;
}

// One that unplugs itself after `exchanges` exchanges.
[[nodiscard]] inline MouseConfig vanishing_mouse(std::uint16_t product_id, int exchanges) {
    MouseConfig config = sim_mouse(product_id);
    config.unplug_after = exchanges;
    return config;
}

// One listed as Windows lists it: each interface once per collection.
[[nodiscard]] inline MouseConfig mouse_with_collections(std::uint16_t product_id,
                                                        std::vector<Collection> collections,
                                                        std::vector<int> interfaces = {0}) {
    MouseConfig config = sim_mouse(product_id);
    config.collections = std::move(collections);
    config.interfaces = std::move(interfaces);
    return config;
}

}  // namespace hidsim

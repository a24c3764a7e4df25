// The simulated bus shared by hidsim's hidapi functions and its control
// functions. hidapi's API is process-wide, so this is the one global.
#pragma once

#include <hidapi.h>

#include <array>
#include <cstdint>
#include <deque>
#include <set>
#include <string>

#include "hidsim/hidsim.hpp"

namespace hidsim::detail {

constexpr std::size_t REPORT_SIZE = 90;
constexpr std::size_t BUFFER_SIZE = REPORT_SIZE + 1;  // report id first
using ReportBytes = std::array<std::uint8_t, REPORT_SIZE>;

struct Mouse {
    MouseConfig config;
    bool plugged = true;
    unsigned generation = 0;  // bumped by each replug; old handles stay dead
    int exchanges = 0;        // replies read since added or replugged
    ReportBytes reply{};      // what the next feature-report read returns
    std::uint16_t last_key = 0;
};

struct Bus {
    std::deque<Mouse> mice;  // deque: references from mouse() stay valid
    std::vector<Traffic> traffic;
    bool init_fails = false;
    bool enumerate_fails = false;
    bool configured = false;
    std::set<hid_device*> open_handles;
    std::set<hid_device*> stale_handles;  // opened before the last reset()
    std::wstring global_error;            // empty: no error
    int log_fd = -1;
};

Bus& bus();

// Appends to the traffic log and, when HIDSIM_LOG is set, to its file.
void record(Traffic entry);

// The device path of one interface of a mouse.
std::string interface_path(MouseHandle handle, int interface_number);

// Field by field: the per-command fault where set, else the mouse-wide one.
Faults effective_faults(const MouseConfig& config, std::uint16_t key);

// The mouse's answer to one request report; changes its state for sets.
ReportBytes answer(MouseConfig& config, const ReportBytes& request);

}  // namespace hidsim::detail

// hidapi's opaque device handle.
struct hid_device_ {
    hidsim::MouseHandle mouse = -1;
    unsigned generation = 0;
    std::string path;
    std::wstring error;  // empty: the last call succeeded
};

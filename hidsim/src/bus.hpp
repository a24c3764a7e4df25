// The simulated bus shared by hidsim's hidapi functions and its control
// functions. hidapi's API is process-wide, so this is the one global.
#pragma once

#include <hidapi.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <set>
#include <string>

#include "hidsim/hidsim.hpp"

namespace hidsim::detail {

constexpr std::size_t REPORT_SIZE = 90;
constexpr std::size_t BUFFER_SIZE = REPORT_SIZE + 1;  // report id first
constexpr std::size_t ARGS_AT = 8;                    // the header comes before
using ReportBytes = std::array<std::uint8_t, REPORT_SIZE>;

struct Mouse {
    MouseConfig config;
    bool plugged = true;
    unsigned generation = 0;  // bumped by each replug; old handles stay dead
    int exchanges = 0;        // replies read since added or replugged
    ReportBytes reply{};      // the real reply to the latest request
    std::uint16_t last_key = 0;
    // The receiver's side: what a read returns before the reply is ready.
    ReportBytes request{};         // the latest request written
    ReportBytes previous_reply{};  // the real reply to the request before it
    std::chrono::steady_clock::time_point written_at{};
    int reads_since_write = 0;
    bool silent = false;  // asleep (battery file): the latest request gets no answer
};

struct Bus {
    std::deque<Mouse> mice;  // deque: references from mouse() stay valid
    std::vector<Traffic> traffic;
    bool init_fails = false;
    bool initialised = false;  // between hid_init and hid_exit
    bool enumerate_fails = false;
    bool configured = false;
    std::set<hid_device*> open_handles;
    std::set<hid_device*> stale_handles;  // opened before the last reset()
    std::wstring global_error;            // empty: no error
    int log_fd = -1;
    std::string device_dir;  // empty: paths under /dev, no files
};

Bus& bus();

// Appends to the traffic log and, when HIDSIM_LOG is set, to its file.
void record(Traffic entry);

// The device path of one interface of a mouse.
std::string interface_path(MouseHandle handle, int interface_number);

// The device path of one collection (an index into the config's
// collections) of one interface.
std::string collection_path(MouseHandle handle, int interface_number, std::size_t collection);

// Field by field: the per-command fault where set, else the mouse-wide one.
Faults effective_faults(const MouseConfig& config, std::uint16_t key);

// The mouse's answer to one request report; changes its state for sets.
ReportBytes answer(MouseConfig& config, const ReportBytes& request);

// Sets a report's checksum and reserved bytes.
void seal(ReportBytes& report);

// Re-reads the mouse's battery file, if it has one, for a level or
// charging request and takes its level and charging state. True when the
// file says the mouse is asleep: the request then gets no answer.
bool apply_battery_file(MouseConfig& config, const ReportBytes& request);

// A request reaches the mouse through its receiver: the mouse answers it
// and the receiver starts waiting for that answer.
void write_request(Mouse& mouse, const ReportBytes& request);

// What one feature-report read returns now: the real reply or a late one.
ReportBytes read_reply(Mouse& mouse);

}  // namespace hidsim::detail

// hidapi's opaque device handle.
struct hid_device_ {
    hidsim::MouseHandle mouse = -1;
    unsigned generation = 0;
    std::string path;
    bool feature_reports = true;  // the collection opened declares them
    std::wstring error;           // empty: the last call succeeded
};

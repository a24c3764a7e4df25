// The bus's state and the control functions tests use to set it up and
// inspect it.
#include "bus.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <stdexcept>

#include "log_file.hpp"

namespace hidsim {
namespace detail {
namespace {

// Holds the one process-wide bus and the functions that fill, change and query it. A mouse's
// handle is its index in the bus's list, and lookups by handle go through checked_mouse. Paths are
// worked out on demand from the mouse's configuration and the current device folder, so a folder
// change also moves mice added earlier. Bus calls arrive through record, which feeds the log file
// and the in-memory traffic; the written reports and the open and close counts are derived from
// that traffic.
std::string_view kind_word(Traffic::Kind kind) {
    switch (kind) {
        case Traffic::Kind::Enumerate:
            return "enumerate";
        case Traffic::Kind::Open:
            return "open";
        case Traffic::Kind::Close:
            return "close";
        case Traffic::Kind::Write:
            return "write";
        case Traffic::Kind::Read:
            return "read";
    }
    return "?";
}

// The line is built whole before it is appended, so it goes out in one piece. Bytes are padded to
// two digits: 0x05 becomes "05".
void write_log_line(int fd, const Traffic& entry) {
    const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    std::string line =
        fmt::format("{} {} {} ", now.count(), kind_word(entry.kind), entry.path.empty() ? "-" : entry.path);
    for (const std::uint8_t byte : entry.bytes) line += fmt::format("{:02x}", byte);
    if (entry.bytes.empty()) line += '-';
    line += '\n';
    append_log_line(fd, line);
}

// Throws std::out_of_range for a negative handle or one past the last mouse, which includes every
// old handle after reset() until new mice take those numbers.
Mouse& checked_mouse(MouseHandle handle) {
    auto& mice = bus().mice;
    if (handle < 0 || static_cast<std::size_t>(handle) >= mice.size()) {
        throw std::out_of_range("hidsim: no mouse with handle " + std::to_string(handle));
    }
    return mice[static_cast<std::size_t>(handle)];
}

// The empty files that stand for a mouse's device nodes, when paths are in
// a device folder.
void create_device_files(MouseHandle handle) {
    const MouseConfig& config = checked_mouse(handle).config;
    if (bus().device_dir.empty() || !config.path.empty() || config.collections.size() > 1) return;
    for (const int interface_number : config.interfaces) {
        // Append mode creates a missing file but does not truncate one that another process
        // sharing the folder already made.
        std::ofstream file(interface_path(handle, interface_number), std::ios::app);
    }
}

// A failed open is recorded with result -1, so successful_only leaves it out.
int count_kind(Traffic::Kind kind, bool successful_only) {
    return static_cast<int>(std::ranges::count_if(bus().traffic, [&](const Traffic& entry) {
        return entry.kind == kind && (!successful_only || entry.result == 0);
    }));
}

}  // namespace

Bus& bus() {
    static Bus instance;
    return instance;
}

// Logging comes first because the push moves the entry's contents away.
void record(Traffic entry) {
    if (bus().log_fd >= 0) write_log_line(bus().log_fd, entry);
    bus().traffic.push_back(std::move(entry));
}

// With interfaces {0, 1} and no folder, mouse 0 gets "/dev/hidsim0.0" and "/dev/hidsim0.1"; with a
// single interface it is plain "/dev/hidsim0".
std::string interface_path(MouseHandle handle, int interface_number) {
    const MouseConfig& config = checked_mouse(handle).config;
    const std::string folder = bus().device_dir.empty() ? std::string("/dev") : bus().device_dir;
    std::string path = config.path.empty() ? folder + "/hidsim" + std::to_string(handle) : config.path;
    if (config.interfaces.size() != 1) path += "." + std::to_string(interface_number);
    return path;
}

// The device interface class Windows lists HID collections under.
constexpr std::string_view HID_CLASS_GUID = "4d1e55b2-f16f-11cf-88cb-001111000030";

std::string collection_path(MouseHandle handle, int interface_number, std::size_t collection) {
    const MouseConfig& config = checked_mouse(handle).config;
    if (config.collections.size() < 2) return interface_path(handle, interface_number);
    // Windows' form: the collection's number sits in the middle of the path,
    // between the interface and the instance (unique to the mouse here).
    const std::string interface_part =
        interface_number < 0 ? std::string() : fmt::format("&mi_{:02x}", interface_number);
    // Collections count from 1 in the path, so index 0 of interface 0 on mouse 2 gives
    // "&mi_00&col01#7&1a2b3c02&0&0000". The max keeps an interface of -1 from putting a minus sign
    // into the last field.
    return fmt::format(R"(\\?\hid#vid_{:04x}&pid_{:04x}{}&col{:02}#7&{:x}&0&{:04x}#{{{}}})", config.vendor_id,
                       config.product_id, interface_part, collection + 1, 0x1a2b3c00 + handle,
                       std::max(interface_number, 0), HID_CLASS_GUID);
}

}  // namespace detail

void reset() {
    detail::Bus& bus = detail::bus();
    // Handles still open belong to mice that are gone: they fail every call,
    // and hid_close still frees them.
    for (hid_device* handle : bus.open_handles) handle->mouse = -1;
    // The handles move to the stale set before the open set is cleared, or the bus would lose
    // track of them.
    bus.stale_handles.insert(bus.open_handles.begin(), bus.open_handles.end());
    bus.open_handles.clear();
    if (bus.log_fd >= 0) detail::close_log_file(bus.log_fd);
    bus.log_fd = -1;
    bus.mice.clear();
    bus.traffic.clear();
    bus.init_fails = false;
    bus.enumerate_fails = false;
    // Lets configure_from_environment act once more. The initialised flag is not touched here, so
    // library_initialised() keeps its answer across a reset.
    bus.configured = false;
    bus.global_error.clear();
    bus.device_dir.clear();
}

// The mouse must be in the list before its files are created, because that step looks it up by
// handle.
MouseHandle add_mouse(MouseConfig config) {
    detail::bus().mice.push_back(detail::Mouse{.config = std::move(config)});
    const auto handle = static_cast<MouseHandle>(detail::bus().mice.size() - 1);
    detail::create_device_files(handle);
    return handle;
}

// The reference points into the bus's list, so it must not be used after reset().
MouseConfig& mouse(MouseHandle handle) { return detail::checked_mouse(handle).config; }

std::string entry_path(MouseHandle handle, int interface_number, std::size_t collection) {
    return detail::collection_path(handle, interface_number, collection);
}

void unplug(MouseHandle handle) { detail::checked_mouse(handle).plugged = false; }

void replug(MouseHandle handle) {
    detail::Mouse& mouse = detail::checked_mouse(handle);
    // Replugging a mouse that is still plugged in changes nothing: its open handles stay good and
    // its exchange count runs on.
    if (mouse.plugged) return;
    mouse.plugged = true;
    // The new generation sets handles opened before the unplug apart from later ones.
    ++mouse.generation;
    mouse.exchanges = 0;
}

// The folder is stored first because the file creation below reads it. Files made in an earlier
// folder stay there.
void set_device_dir(std::string dir) {
    detail::bus().device_dir = std::move(dir);
    for (std::size_t handle = 0; handle < detail::bus().mice.size(); ++handle) {
        detail::create_device_files(static_cast<MouseHandle>(handle));
    }
}

void set_init_fails(bool fails) { detail::bus().init_fails = fails; }
void set_enumerate_fails(bool fails) { detail::bus().enumerate_fails = fails; }

const std::vector<Traffic>& traffic() { return detail::bus().traffic; }
// Also sets open_count() and close_count() back to zero, as both count traffic entries;
// handles_open() and the log file are unaffected.
void clear_traffic() { detail::bus().traffic.clear(); }

std::vector<std::vector<std::uint8_t>> written_reports(MouseHandle handle) {
    std::vector<std::vector<std::uint8_t>> reports;
    for (const Traffic& entry : detail::bus().traffic) {
        // A write that got through has the full buffer size as its result, which filters out
        // refused and failed ones.
        if (entry.kind == Traffic::Kind::Write && entry.result == static_cast<int>(detail::BUFFER_SIZE) &&
            (handle < 0 || entry.mouse == handle)) {
            reports.push_back(entry.bytes);
        }
    }
    return reports;
}

int open_count() { return detail::count_kind(Traffic::Kind::Open, true); }
int close_count() { return detail::count_kind(Traffic::Kind::Close, false); }
int handles_open() { return static_cast<int>(detail::bus().open_handles.size()); }
bool library_initialised() { return detail::bus().initialised; }

}  // namespace hidsim

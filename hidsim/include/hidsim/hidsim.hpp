// hidsim: simulated Razer mice behind hidapi's C API.
//
// Linking hidsim instead of hidapi-hidraw gives a program a simulated HID
// bus: hid_init, hid_enumerate, hid_open_path, hid_send_feature_report,
// hid_get_feature_report and the rest answer as a real mouse would. Tests
// set the bus up and inspect its traffic through this header. The shared
// build (libhidsim.so) can be preloaded into the real vexil-gui; it then
// reads its set-up from the environment (see configure_from_environment).
//
// A simulated mouse keeps its own state and answers by class and command id
// as a device does; it knows nothing of vexil's catalogue. hidapi's API is
// process-wide, so the bus is too: tests call reset() first.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace hidsim {

// The settings a mouse stores and reports.
struct MouseState {
    std::uint16_t dpi_x = 800;
    std::uint16_t dpi_y = 800;
    struct Stage {
        std::uint16_t x = 0;
        std::uint16_t y = 0;
        bool operator==(const Stage&) const = default;
    };
    std::vector<Stage> stages{{400, 400}, {800, 800}, {1600, 1600}};
    std::uint8_t active_stage = 2;
    std::uint8_t polling_code = 0x01;                 // 0x01 1000 Hz, 0x02 500 Hz, 0x08 125 Hz
    std::map<std::uint8_t, std::uint8_t> brightness;  // by LED id; unknown LEDs read 0xff
    std::vector<std::uint8_t> last_effect_args;       // arguments of the latest effect report (0x0f 0x02)
    std::vector<std::uint8_t> last_matrix_args;       // arguments of the latest colour-row report (0x0f 0x03)
    std::uint8_t battery_level = 0xff;                // device scale, 0..255
    bool charging = false;
    std::uint8_t low_threshold = 0x26;  // device scale
    std::uint16_t idle_seconds = 300;
    std::uint8_t firmware_major = 1;
    std::uint8_t firmware_minor = 2;
    std::string serial = "PM2012H0000001";  // up to 22 bytes, sent zero-padded
};

// Ways to misbehave. Every field that is set applies to each exchange it
// matches until it is cleared.
struct Faults {
    // strerror-style texts; hidsim builds hidapi's real messages from them:
    // "Failed to open a device with path '<path>': <text>",
    // "ioctl (SFEATURE): <text>", "ioctl (GFEATURE): <text>".
    std::optional<std::string> open_error;
    std::optional<std::string> write_error;
    std::optional<std::string> read_error;
    // The byte count hid_get_feature_report reports. 91 (the default) puts
    // the report id first; 90 returns the report without it; other values
    // return that many bytes of the 91-byte reply (clipped to the buffer).
    std::optional<int> read_length;
    // Overrides of the reply's header fields.
    std::optional<std::uint8_t> status;
    std::optional<std::uint8_t> reply_class;
    std::optional<std::uint8_t> reply_id;
    std::optional<std::uint16_t> reply_remaining;
    std::optional<std::uint8_t> reply_transaction_id;
    std::optional<std::uint8_t> reply_protocol_type;
    std::optional<std::uint8_t> reply_data_size;
    // Replaces the reply's 80 argument bytes (shorter: zero-filled).
    std::optional<std::vector<std::uint8_t>> reply_args;
};

// Key of a per-command fault: (command class << 8) | command id.
constexpr std::uint16_t command_key(std::uint8_t command_class, std::uint8_t command_id) {
    return static_cast<std::uint16_t>(command_class << 8 | command_id);
}

// A wireless receiver that has not got the mouse's answer yet. After each
// write, reads return a late reply until the real one is ready: `delay` after
// the write (real time, steady_clock: the caller really waits) and not before
// `late_reads` reads since the write have had a late reply. The defaults
// (zero, zero) are a wired mouse, whose answer is ready at once.
struct Receiver {
    enum class Late {
        Busy,   // status 0x01, the request's header, zero arguments
        Stale,  // the real reply to the previous command (all zeros before the first)
    };
    std::chrono::nanoseconds delay{0};
    int late_reads = 0;
    Late late = Late::Busy;
};

// One top-level collection of an interface. Windows lists each collection
// as a device of its own, with its own path and usage; the mouse's feature
// reports go through the one that declares them, and fail on the others.
struct Collection {
    std::uint16_t usage_page = 0x0001;  // Generic Desktop
    std::uint16_t usage = 0x0002;       // Mouse
    bool feature_reports = true;
};

// The groups a mouse's firmware sorts its commands into: the 0x00 class's
// firmware (0x81), serial (0x82) and polling rate (0x05, 0x85); class 0x04
// (DPI and stages); class 0x07's idle time (0x03, 0x83) and the rest of it
// (battery); class 0x0f (lighting).
enum class Group { Firmware, Serial, Dpi, Polling, Idle, Battery, Lighting };

// The group of a command, or nullopt for one in none of them.
[[nodiscard]] std::optional<Group> group_of(std::uint8_t command_class, std::uint8_t command_id);

struct MouseConfig {
    std::uint16_t vendor_id = 0x1532;
    std::uint16_t product_id = 0;
    // One enumeration entry per interface, in this order; all share the
    // mouse's state.
    std::vector<int> interfaces{0};
    // Each interface's collections, in enumeration order. With more than
    // one, each is listed as Windows lists it, with a path of Windows' form
    // that names the collection in its middle:
    // \\?\hid#vid_1532&pid_0085&mi_00&col01#7&<instance>&0&0000#{<class guid>}
    // (no "&mi_NN" for an interface of -1); `path` is not used then.
    std::vector<Collection> collections{Collection{}};
    // Device path prefix; empty gives "/dev/hidsim<N>", or "<dir>/hidsim<N>"
    // with a device folder (see set_device_dir). Each interface gets
    // "<path>.<interface>" unless it is the only one, which gets "<path>".
    std::string path;
    std::wstring serial_number;
    MouseState state;
    Faults faults;                                   // for every command
    std::map<std::uint16_t, Faults> command_faults;  // by command_key; win over `faults`
    // Commands (by command_key) this mouse answers with status 0x05, as a
    // mouse without that feature does.
    std::set<std::uint16_t> unsupported_commands;
    // By group, the transaction ids the mouse answers; a group not listed
    // answers every id. A request under another id gets status 0x04, as
    // from a receiver that does not forward it, and changes nothing.
    std::map<Group, std::set<std::uint8_t>> transaction_ids;
    // Groups the mouse does not have: status 0x05 under an id it answers.
    std::set<Group> absent_groups;
    // The LED ids it has; a lighting request for another gets status 0x05.
    // nullopt: every LED id.
    std::optional<std::set<std::uint8_t>> led_ids;
    // Asleep behind its receiver: it answers nothing, every read is busy.
    bool asleep = false;
    // The product string it is listed with.
    std::wstring product = L"Simulated mouse";
    // The mouse unplugs itself once this many exchanges (replies read) have
    // completed since it was added or last replugged.
    std::optional<int> unplug_after;
    // Enumerate with an empty path, so callers must use hid_open(vid, pid,
    // serial) rather than hid_open_path.
    bool enumerate_without_path = false;
    // When the real reply becomes readable; faults shape the real reply only.
    Receiver receiver;
    // A file re-read at each battery level or charging request, so a test
    // can change the battery while a program runs (empty: none). It holds
    // "<percent>" or "<percent> charging" (0..100, stored on the mouse's
    // 0..255 scale), or "asleep": the mouse does not answer, and the
    // request stays busy as a sleeping mouse behind a receiver does. A
    // missing, unreadable or malformed file leaves the state as it is.
    std::string battery_file;
};

// One call that reached the bus, in order. For writes `bytes` is what the
// caller passed (all of it); for reads, what was returned to the caller.
// Enumerate records carry the number of entries returned (-1 for NULL).
struct Traffic {
    enum class Kind { Enumerate, Open, Close, Write, Read };
    Kind kind;
    int mouse = -1;  // handle of the mouse, -1 when none
    std::string path;
    std::vector<std::uint8_t> bytes;
    int result = 0;  // the hidapi call's return value (for Open: 0 ok, -1 failed)
};

using MouseHandle = int;

// Removes every mouse and fault, clears the traffic log, the init and
// enumeration faults and the device folder, and forgets open handles' state.
void reset();

// Adds a mouse to the bus (plugged in) and returns its handle.
MouseHandle add_mouse(MouseConfig config);
// Live access to a mouse's configuration, state and faults.
MouseConfig& mouse(MouseHandle handle);
// The path a mouse's entry is listed with: one collection (an index into
// its collections) of one of its interfaces.
std::string entry_path(MouseHandle handle, int interface_number, std::size_t collection = 0);

// An unplugged mouse is not enumerated, refuses to open, and fails every
// exchange on handles opened before with "No such device".
void unplug(MouseHandle handle);
void replug(MouseHandle handle);

// Mice without a path of their own get their paths in `dir` from now on,
// and hidsim creates each interface's path there as an empty file, standing
// for the device node: what the library locks to keep programs' exchanges
// apart. Mice already added get theirs too. Empty: back to "/dev/hidsim<N>",
// which does not exist. Paths of Windows' form (several collections) do not
// change.
void set_device_dir(std::string dir);

// hid_init fails (returns -1) while set.
void set_init_fails(bool fails);
// hid_enumerate returns NULL while set.
void set_enumerate_fails(bool fails);

const std::vector<Traffic>& traffic();
void clear_traffic();

// Convenience views of the traffic log.
// The 91-byte buffers written to a mouse (all mice when handle < 0); only
// writes that reached it, not refused or failed ones.
std::vector<std::vector<std::uint8_t>> written_reports(MouseHandle handle = -1);
int open_count();    // successful opens so far
int close_count();   // hid_close calls so far
int handles_open();  // opened and not yet closed
// Whether hidapi is initialised: after a successful hid_init, until hid_exit.
bool library_initialised();

// How hidsim itself behaves as a device, beyond the header fields above:
// - a fault's `status` other than 0x00..0x02 means the mouse refused the
//   command, so a set does not change its state;
// - a buffer whose first byte (report id) is not 0 fails like the kernel
//   does for an unknown report: "... Broken pipe";
// - handles opened before an unplug stay dead after the replug, as a hidraw
//   node does; the caller has to open the mouse again;
// - a failed write leaves the previous reply and its readiness in place;
// - `unplug_after` counts every read, late replies included.

// Parses one HIDSIM_MICE value (see below) into mouse configurations.
// Malformed entries are skipped; each adds one line to `warnings`.
std::vector<MouseConfig> parse_mice(std::string_view text, std::vector<std::string>* warnings = nullptr);

// Sets the bus up from the environment, for the preloaded shared build:
//   HIDSIM_MICE   ';'-separated mice, each "PID[,key=value...]" with hex PID
//                 and keys: interface, battery, charging, dpi, polling,
//                 idle, threshold, serial, firmware (e.g. 1.5),
//                 open_error (strerror text), unplug_after (exchanges),
//                 delay, late, product, ids, ids.<group>, absent,
//                 leds, asleep.
//                 Units: battery is "on", "off" (battery commands answer
//                 status 0x05) or a level in percent; threshold is in
//                 percent; polling in Hz (1000, 500, 125); dpi is "N" or
//                 "XxY"; idle in seconds; charging 0/1; interface may repeat
//                 to list several interfaces in order; delay is the
//                 receiver's answer delay with a unit, "31ms", "800us" or
//                 "1s"; late is what reads return meanwhile, "busy" (the
//                 default) or "stale" (e.g. "006f,delay=31ms,late=stale");
//                 product is the listed product string; ids lists the
//                 transaction ids every group answers, ids.<group> those
//                 of one group (firmware, serial, dpi, polling, idle,
//                 battery, lighting), hex and '/'-separated, the later key
//                 winning ("00e0,ids=1f,ids.lighting=3f/1f"); absent lists
//                 groups the mouse lacks ("absent=battery/idle"); leds
//                 lists the LED ids it has ("leds=04/01"); asleep=1 makes
//                 every read busy, so each request runs to the caller's
//                 deadline. A mouse that answers each read just at a 500 ms
//                 deadline is "delay=500ms".
//   HIDSIM_BATTERY_FILE  path of a battery file (see MouseConfig's
//                 battery_file) given to every mouse of HIDSIM_MICE.
//   HIDSIM_INIT_FAILS=1   hid_init fails.
//   HIDSIM_DEVICE_DIR     a folder for the mice's device files (see
//                 set_device_dir); two processes given the same folder and
//                 mice have the same device paths, as with one real mouse.
//   HIDSIM_LOG    path of a file that gets one line per bus call
//                 ("<monotonic ns> <kind> <path> <hex bytes>").
//                 <kind> is enumerate, open, close, write or read; "-"
//                 stands for an empty path or no bytes; hex without spaces.
// Lines are appended, each written and flushed by one write() call.
// Called by the shared build's hid_init; harmless to call again (only the
// first call after reset() or start-up acts).
void configure_from_environment();

}  // namespace hidsim

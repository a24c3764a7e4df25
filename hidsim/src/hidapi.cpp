// hidapi's C functions over the simulated bus. Messages follow hidapi 0.13's
// hidraw backend, so callers classify them as they would a real failure.
#include <hidapi.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string_view>

#include "bus.hpp"

namespace {

using hidsim::Traffic;
using hidsim::detail::BUFFER_SIZE;
using hidsim::detail::bus;
using hidsim::detail::Mouse;
using hidsim::detail::record;
using hidsim::detail::REPORT_SIZE;
using hidsim::detail::ReportBytes;

// What hid_error() returns for an empty error text, so that callers get a string and not a null
// pointer.
constexpr const wchar_t* NO_ERROR_TEXT = L"Success";
constexpr std::string_view NO_SUCH_DEVICE = "No such device";

// Goes through unsigned char so that a byte above 0x7f keeps its value: where char is signed, 0xe9
// would otherwise widen to a negative number.
std::wstring widen(std::string_view text) {
    std::wstring wide;
    for (const char c : text) wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
    return wide;
}

// The preloaded build takes its mice from the environment on first use,
// as hidapi initialises itself on first use.
void prepare() {
#ifdef HIDSIM_CONFIGURE_FROM_ENVIRONMENT
    hidsim::configure_from_environment();
#endif
}

// Copies the caller's buffer for the traffic log before anything checks it, so a refused write is
// logged with its bytes too. Null gives an empty list; otherwise `length` bytes must be readable.
std::vector<std::uint8_t> bytes_of(const unsigned char* data, std::size_t length) {
    if (data == nullptr) return {};
    return {data, data + length};
}

// The mouse behind a handle while the handle still reaches it.
Mouse* connected_mouse(const hid_device* dev) {
    // A handle stores an index, not a pointer, so it has to be checked against the mice now on the
    // bus.
    if (dev->mouse < 0 || static_cast<std::size_t>(dev->mouse) >= bus().mice.size()) return nullptr;
    Mouse& mouse = bus().mice[static_cast<std::size_t>(dev->mouse)];
    // Being plugged in is not enough: a handle opened at generation 0 stays dead once a replug has
    // moved the mouse to generation 1.
    return mouse.plugged && mouse.generation == dev->generation ? &mouse : nullptr;
}

// The reason a feature-report buffer is refused before it reaches the mouse.
std::optional<std::string_view> buffer_problem(const unsigned char* data, std::size_t length) {
    // The length must be exactly 91, the 90 report bytes and the id before them. The null test
    // comes first because the next line reads data[0].
    if (data == nullptr || length != BUFFER_SIZE) return "Invalid argument";
    if (data[0] != 0) return "Broken pipe";  // the mouse has no other report id
    return std::nullopt;
}

// One feature-report call on a handle: it records itself in the traffic log
// and words its failure as hidraw's ioctl does.
struct FeatureCall {
    // Clears the handle's last error, so that hid_error() afterwards speaks of this call. The log
    // entry starts with result -1, which is why fail() need not set it.
    FeatureCall(hid_device* dev, Traffic::Kind kind, std::string_view ioctl, std::vector<std::uint8_t> bytes)
        : dev(dev), ioctl(ioctl), entry{kind, dev->mouse, dev->path, std::move(bytes), -1} {
        dev->error.clear();
    }

    // The mouse the call reaches, or null (the call failed) when the handle
    // is dead or the buffer is refused.
    Mouse* reach_mouse(const unsigned char* data, std::size_t length) {
        // The order decides which failure is seen: a dead handle comes before an unsuitable
        // collection, and that before a bad buffer. An unplugged mouse thus reports "No such
        // device" even for a wrong length.
        Mouse* mouse = connected_mouse(dev);
        if (mouse == nullptr) {
            fail(NO_SUCH_DEVICE);
        } else if (!dev->feature_reports) {
            fail("Invalid argument");  // this collection declares no such report
            return nullptr;
        } else if (const auto problem = buffer_problem(data, length)) {
            fail(*problem);
            return nullptr;
        }
        return mouse;
    }

    // Joins prefix and reason, as in "ioctl (GFEATURE): No such device". It moves the log entry
    // away, so a call must end in one fail() or one succeed(), not both.
    int fail(std::string_view reason) {
        dev->error = widen(std::string(ioctl) + std::string(reason));
        record(std::move(entry));
        return -1;
    }

    int succeed(int result) {
        entry.result = result;
        record(std::move(entry));
        return result;
    }

    hid_device* dev;
    // A view without a copy of the text; the callers pass string literals, which outlive the call.
    std::string_view ioctl;
    Traffic entry;
};

// The shared end of hid_open() and hid_open_path(). `handle` must be a valid index into the mice.
// Success and failure are both logged, and a failure is worded in the global error because no
// handle exists to hold it.
hid_device* open_collection(hidsim::MouseHandle handle, const std::string& path,
                            const hidsim::Collection& collection) {
    Mouse& mouse = bus().mice[static_cast<std::size_t>(handle)];
    Traffic entry{Traffic::Kind::Open, handle, path, {}, -1};
    std::optional<std::string> problem;
    if (!mouse.plugged) {
        problem = std::string(NO_SUCH_DEVICE);
    } else {
        // Only the mouse-wide fault can apply here, as no command has been sent yet. Being
        // unplugged takes precedence over it.
        problem = mouse.config.faults.open_error;
    }
    if (problem) {
        bus().global_error = widen("Failed to open a device with path '" + path + "': " + *problem);
        record(std::move(entry));
        return nullptr;
    }
    // The generation is copied at open time and compared on each feature call. hid_close() frees
    // the handle.
    auto* dev = new hid_device_{.mouse = handle,
                                .generation = mouse.generation,
                                .path = path,
                                .feature_reports = collection.feature_reports,
                                .error = {}};
    // hid_close() deletes just the handles it finds in its sets, so a handle not registered here
    // would leak.
    bus().open_handles.insert(dev);
    entry.result = 0;
    record(std::move(entry));
    return dev;
}

// With a null handle there is nowhere to put the text, so the caller gets -1 alone. These calls
// leave no entry in the traffic log.
int fail_device_call(hid_device* dev, std::string_view call) {
    if (dev != nullptr) dev->error = widen(std::string(call) + " is not available on a simulated mouse");
    return -1;
}

// Allocated with calloc because hid_free_enumeration() releases it with free. The extra, zeroed
// element is the terminator; the copy itself covers the text without it.
wchar_t* copy_wide(const std::wstring& text) {
    auto* copy = static_cast<wchar_t*>(std::calloc(text.size() + 1, sizeof(wchar_t)));
    std::wmemcpy(copy, text.c_str(), text.size());
    return copy;
}

}  // namespace

extern "C" {

int hid_init(void) {
    // Has to come before the init_fails test, since the environment can set that flag.
    prepare();
    bus().global_error.clear();
    if (bus().init_fails) {
        bus().global_error = L"Failed to initialize the HID library";
        return -1;
    }
    bus().initialised = true;
    return 0;
}

// Lowers the flag and nothing else: the mice stay on the bus and open handles are not closed.
int hid_exit(void) {
    bus().initialised = false;
    return 0;
}

// Lists one entry per interface and collection of each plugged mouse that matches, so two
// interfaces with three collections give six entries. A vendor or product id of 0 matches any. The
// caller owns the list and releases it with hid_free_enumeration().
struct hid_device_info* hid_enumerate(unsigned short vendor_id, unsigned short product_id) {
    prepare();
    bus().global_error.clear();
    Traffic entry{Traffic::Kind::Enumerate, -1, {}, {}, -1};
    if (bus().enumerate_fails) {
        bus().global_error = L"Couldn't create udev context";
        record(std::move(entry));
        return nullptr;
    }
    hid_device_info* first = nullptr;
    // Points at the link to fill next, first the list head and then the last entry's `next`.
    // Entries are thus appended in bus order with no special case for the first.
    hid_device_info** next = &first;
    int count = 0;
    for (std::size_t index = 0; index < bus().mice.size(); ++index) {
        const Mouse& mouse = bus().mice[index];
        const hidsim::MouseConfig& config = mouse.config;
        if (!mouse.plugged || (vendor_id != 0 && vendor_id != config.vendor_id) ||
            (product_id != 0 && product_id != config.product_id)) {
            continue;
        }
        for (const int interface_number : config.interfaces) {
            for (std::size_t collection = 0; collection < config.collections.size(); ++collection) {
                // A mouse set to enumerate without a path gets an empty string here, not a null
                // pointer.
                const std::string path =
                    config.enumerate_without_path
                        ? std::string()
                        : hidsim::detail::collection_path(static_cast<hidsim::MouseHandle>(index),
                                                          interface_number, collection);
                // The zeroed memory leaves `next` null, which ends the list wherever the loop
                // stops.
                auto* info = static_cast<hid_device_info*>(std::calloc(1, sizeof(hid_device_info)));
                info->path = strdup(path.c_str());
                info->vendor_id = config.vendor_id;
                info->product_id = config.product_id;
                info->serial_number = copy_wide(config.serial_number);
                info->release_number = 0x0100;
                info->manufacturer_string = copy_wide(L"Razer");
                info->product_string = copy_wide(config.product);
                info->usage_page = config.collections[collection].usage_page;
                info->usage = config.collections[collection].usage;
                info->interface_number = interface_number;
                info->bus_type = HID_API_BUS_USB;
                *next = info;
                next = &info->next;
                ++count;
            }
        }
    }
    // Finding nothing is logged as a successful call with count 0, although the caller gets null
    // and an error text.
    entry.result = count;
    record(std::move(entry));
    if (first == nullptr) {
        bus().global_error = vendor_id == 0 && product_id == 0
                                 ? L"No HID devices found in the system."
                                 : L"No HID devices with requested VID/PID found in the system.";
    }
    return first;
}

void hid_free_enumeration(struct hid_device_info* devs) {
    while (devs != nullptr) {
        // Read before the entry is freed, because the link lives inside it.
        hid_device_info* next = devs->next;
        std::free(devs->path);
        std::free(devs->serial_number);
        std::free(devs->manufacturer_string);
        std::free(devs->product_string);
        std::free(devs);
        devs = next;
    }
}

hid_device* hid_open(unsigned short vendor_id, unsigned short product_id, const wchar_t* serial_number) {
    prepare();
    bus().global_error.clear();
    for (std::size_t index = 0; index < bus().mice.size(); ++index) {
        const Mouse& mouse = bus().mice[index];
        const hidsim::MouseConfig& config = mouse.config;
        // Ids are compared exactly here; 0 is no wildcard as it is in hid_enumerate(). A null
        // serial number matches any mouse. The two empty checks protect the front() calls below.
        if (mouse.plugged && config.vendor_id == vendor_id && config.product_id == product_id &&
            !config.interfaces.empty() && !config.collections.empty() &&
            (serial_number == nullptr || config.serial_number == serial_number)) {
            // The first entry the enumeration lists, as hidapi opens.
            const auto handle = static_cast<hidsim::MouseHandle>(index);
            // The first match settles the call: if opening it fails, later mice with the same ids
            // are not tried.
            return open_collection(handle,
                                   hidsim::detail::collection_path(handle, config.interfaces.front(), 0),
                                   config.collections.front());
        }
    }
    bus().global_error = L"Device with requested VID/PID/(SerialNumber) not found";
    record(Traffic{Traffic::Kind::Open, -1, {}, {}, -1});
    return nullptr;
}

hid_device* hid_open_path(const char* path) {
    prepare();
    bus().global_error.clear();
    // A null path is treated as an empty one, which keeps it out of the std::string constructor.
    const std::string wanted = path == nullptr ? std::string() : std::string(path);
    for (std::size_t index = 0; index < bus().mice.size(); ++index) {
        const auto handle = static_cast<hidsim::MouseHandle>(index);
        const hidsim::MouseConfig& config = bus().mice[index].config;
        for (const int interface_number : config.interfaces) {
            for (std::size_t collection = 0; collection < config.collections.size(); ++collection) {
                // Paths are rebuilt and compared rather than parsed. Unplugged mice are included,
                // so their path fails in open_collection() with "No such device", while an unknown
                // path gets "No such file or directory".
                if (hidsim::detail::collection_path(handle, interface_number, collection) == wanted) {
                    return open_collection(handle, wanted, config.collections[collection]);
                }
            }
        }
    }
    bus().global_error =
        widen("Failed to open a device with path '" + wanted + "': No such file or directory");
    record(Traffic{Traffic::Kind::Open, -1, wanted, {}, -1});
    return nullptr;
}

void hid_close(hid_device* dev) {
    if (dev == nullptr) return;
    // Membership is tested by pointer value before the handle is touched, so closing a handle that
    // is in neither set does nothing. A handle from before the last reset is freed but not logged,
    // which keeps it out of the new traffic.
    if (bus().open_handles.erase(dev) != 0) {
        record(Traffic{Traffic::Kind::Close, dev->mouse, dev->path, {}, 0});
        delete dev;
    } else if (bus().stale_handles.erase(dev) != 0) {
        delete dev;
    }
}

int hid_send_feature_report(hid_device* dev, const unsigned char* data, size_t length) {
    if (dev == nullptr) return -1;
    FeatureCall call(dev, Traffic::Kind::Write, "ioctl (SFEATURE): ", bytes_of(data, length));
    Mouse* mouse = call.reach_mouse(data, length);
    if (mouse == nullptr) return -1;

    ReportBytes request{};
    // Skips the report id, so request[6] and request[7], the command class and id, are the
    // caller's data[7] and data[8].
    std::copy_n(data + 1, REPORT_SIZE, request.begin());
    const std::uint16_t key = hidsim::command_key(request[6], request[7]);
    // Checked before the request is handed on: a write that fails this way changes neither the
    // mouse's state nor last_key.
    if (const auto error = hidsim::detail::effective_faults(mouse->config, key).write_error) {
        return call.fail(*error);
    }
    hidsim::detail::write_request(*mouse, request);
    // A read names no command, so hid_get_feature_report() uses this key to find the faults that
    // apply.
    mouse->last_key = key;
    return call.succeed(static_cast<int>(BUFFER_SIZE));
}

// The buffer must hold 91 bytes with a 0 id in data[0] on entry, and the result overwrites it. On
// success the bytes returned are also what the traffic log shows.
int hid_get_feature_report(hid_device* dev, unsigned char* data, size_t length) {
    if (dev == nullptr) return -1;
    FeatureCall call(dev, Traffic::Kind::Read, "ioctl (GFEATURE): ", {});
    Mouse* mouse = call.reach_mouse(data, length);
    if (mouse == nullptr) return -1;

    const hidsim::Faults faults = hidsim::detail::effective_faults(mouse->config, mouse->last_key);
    // Leaves before read_reply(), so a failed read is not counted in `exchanges` and cannot
    // trigger unplug_after.
    if (faults.read_error) return call.fail(*faults.read_error);

    const ReportBytes reply = hidsim::detail::read_reply(*mouse);
    // Without a read_length fault this is 91, the id and the whole report.
    const int count = faults.read_length.value_or(static_cast<int>(BUFFER_SIZE));
    std::vector<std::uint8_t> returned;
    if (count == static_cast<int>(REPORT_SIZE)) {
        // Some backends hand back the report without its id byte.
        returned.assign(reply.begin(), reply.end());
    } else {
        std::array<std::uint8_t, BUFFER_SIZE> with_id{};  // report id 0 first
        std::ranges::copy(reply, with_id.begin() + 1);
        // A shorter count cuts the end off: 20 keeps the id and 19 report bytes. The clamp keeps
        // the copy within the caller's 91 bytes, while the call still returns the count as
        // configured.
        const auto kept = std::clamp(count, 0, static_cast<int>(BUFFER_SIZE));
        returned.assign(with_id.begin(), with_id.begin() + kept);
    }
    std::ranges::copy(returned, data);
    call.entry.bytes = std::move(returned);

    ++mouse->exchanges;
    // Tested after the reply has been copied out, so with unplug_after at 3 the third read still
    // succeeds and the next call on the handle fails.
    if (mouse->config.unplug_after && mouse->exchanges >= *mouse->config.unplug_after) mouse->plugged = false;
    return call.succeed(count);
}

const wchar_t* hid_error(hid_device* dev) {
    // The returned pointer borrows the stored string, so it holds only until that error text next
    // changes; every feature call on the handle clears it.
    const std::wstring& text = dev != nullptr ? dev->error : bus().global_error;
    return text.empty() ? NO_ERROR_TEXT : text.c_str();
}

const struct hid_api_version* hid_version(void) {
    // Reports the version of the hidapi header this was built with.
    static const hid_api_version version{HID_API_VERSION_MAJOR, HID_API_VERSION_MINOR, HID_API_VERSION_PATCH};
    return &version;
}

const char* hid_version_str(void) { return HID_API_VERSION_STR; }

// The rest of hidapi's API: a simulated mouse only speaks feature reports.
// These fail so that a program never mixes our handles with the real library.

int hid_write(hid_device* dev, const unsigned char*, size_t) { return fail_device_call(dev, "hid_write"); }

int hid_read_timeout(hid_device* dev, unsigned char*, size_t, int) {
    return fail_device_call(dev, "hid_read_timeout");
}

int hid_read(hid_device* dev, unsigned char*, size_t) { return fail_device_call(dev, "hid_read"); }

int hid_set_nonblocking(hid_device* dev, int) { return fail_device_call(dev, "hid_set_nonblocking"); }

int hid_get_input_report(hid_device* dev, unsigned char*, size_t) {
    return fail_device_call(dev, "hid_get_input_report");
}

int hid_get_manufacturer_string(hid_device* dev, wchar_t*, size_t) {
    return fail_device_call(dev, "hid_get_manufacturer_string");
}

int hid_get_product_string(hid_device* dev, wchar_t*, size_t) {
    return fail_device_call(dev, "hid_get_product_string");
}

int hid_get_serial_number_string(hid_device* dev, wchar_t*, size_t) {
    return fail_device_call(dev, "hid_get_serial_number_string");
}

struct hid_device_info* hid_get_device_info(hid_device* dev) {
    // Called for the error text it stores; its -1 is dropped because this function reports failure
    // with null.
    fail_device_call(dev, "hid_get_device_info");
    return nullptr;
}

int hid_get_indexed_string(hid_device* dev, int, wchar_t*, size_t) {
    return fail_device_call(dev, "hid_get_indexed_string");
}

}  // extern "C"

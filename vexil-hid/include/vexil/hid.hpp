// vexil-hid: the protocol library for Razer mice.
//
// One header for the whole library. Every fallible operation returns
// std::expected<T, DeviceError>; nothing throws across this boundary and the
// library never prints its own errors. The hardware is reached only through
// hidapi's C API, so a simulated hidapi can stand in for it.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct hid_device_;

namespace vexil {

// ---------------------------------------------------------------------------
// Errors

// The kinds of DeviceError, in their fixed order.
enum class ErrorKind : std::uint8_t {
    Hid,
    PermissionDenied,
    Disconnected,
    NotFound,
    UnsupportedDevice,
    ShortRead,
    ResponseMismatch,
    CommandFailed,
    CommandTimeout,
    NotSupported,
    UnknownStatus,
    InvalidArgument,
    // Not a kind: the number of kinds, so tables sized by it cannot miss one.
    Count,
};
inline constexpr std::size_t ERROR_KIND_COUNT = static_cast<std::size_t>(ErrorKind::Count);

// The fixed reasons an InvalidArgument error carries.
namespace reason {
inline constexpr std::string_view EXPECTED_VID_PID = "expected VID:PID";
inline constexpr std::string_view EXPECTED_HEX_VID_PID = "expected hex VID:PID";
inline constexpr std::string_view DPI_OUT_OF_RANGE = "DPI out of range for this device";
inline constexpr std::string_view STAGE_COUNT_OUT_OF_RANGE = "stage count out of range";
inline constexpr std::string_view ACTIVE_STAGE_OUT_OF_RANGE = "active stage out of range";
inline constexpr std::string_view STAGE_DPI_OUT_OF_RANGE = "stage DPI out of range";
inline constexpr std::string_view POLLING_RATE_UNSUPPORTED = "polling rate not supported by this device";
inline constexpr std::string_view UNKNOWN_POLLING_CODE = "device returned unknown polling rate code";
inline constexpr std::string_view IDLE_OUT_OF_RANGE = "idle seconds out of range";
inline constexpr std::string_view THRESHOLD_OUT_OF_RANGE = "threshold percent must be 0..=100";
}  // namespace reason

// The library's single error type: a kind plus the data that kind carries.
// Build one with the named constructors; read the data with the accessors
// that belong to its kind (the others return zero or empty).
class DeviceError {
public:
    static DeviceError hid(std::string description);
    static DeviceError permission_denied();
    static DeviceError disconnected();
    static DeviceError not_found(std::uint16_t vendor_id, std::uint16_t product_id);
    static DeviceError unsupported_device(std::uint16_t vendor_id, std::uint16_t product_id);
    static DeviceError short_read(std::size_t got, std::size_t expected);
    static DeviceError response_mismatch();
    static DeviceError command_failed();
    static DeviceError command_timeout();
    // CommandTimeout from the transport itself: the mouse still answered
    // busy when the re-read deadline passed, rather than reporting 0x04.
    static DeviceError deadline_passed();
    static DeviceError not_supported();
    static DeviceError unknown_status(std::uint8_t status);
    // Keeps its own copy of the reason.
    static DeviceError invalid_argument(std::string_view reason);

    [[nodiscard]] ErrorKind kind() const noexcept { return kind_; }
    // The fixed English message, without a final full stop.
    [[nodiscard]] std::string message() const;

    [[nodiscard]] const std::string& hid_description() const noexcept { return text_; }
    [[nodiscard]] std::uint16_t vendor_id() const noexcept { return first_; }
    [[nodiscard]] std::uint16_t product_id() const noexcept { return second_; }
    [[nodiscard]] std::size_t got() const noexcept { return got_; }
    [[nodiscard]] std::size_t expected() const noexcept { return expected_; }
    [[nodiscard]] std::uint8_t status() const noexcept { return status_; }
    [[nodiscard]] std::string_view reason() const noexcept { return reason_; }
    // For CommandTimeout: whether the transport gave up waiting (true) or
    // the device reported the timeout (false).
    [[nodiscard]] bool past_deadline() const noexcept { return past_deadline_; }

    bool operator==(const DeviceError&) const = default;

private:
    explicit DeviceError(ErrorKind kind) noexcept : kind_(kind) {}

    ErrorKind kind_;
    std::string text_;
    std::string reason_;
    std::uint16_t first_ = 0;
    std::uint16_t second_ = 0;
    std::size_t got_ = 0;
    std::size_t expected_ = 0;
    std::uint8_t status_ = 0;
    bool past_deadline_ = false;
};

template <typename T>
using Result = std::expected<T, DeviceError>;

// Turns a failure description from hidapi into PermissionDenied, Disconnected
// or Hid (carrying the description unchanged).
[[nodiscard]] DeviceError classify_hid_error(std::string description);

// ---------------------------------------------------------------------------
// Device selector ("VID:PID" on the command line)

struct DeviceSelector {
    std::uint16_t vendor_id = 0;
    std::uint16_t product_id = 0;
    bool operator==(const DeviceSelector&) const = default;
};

// ASCII letters folded to lower case; every other byte (UTF-8 sequences
// included) stays as it is.
[[nodiscard]] constexpr char ascii_lower(char c) noexcept {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
// Equal but for the case of ASCII letters.
[[nodiscard]] constexpr bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    }
    return true;
}

// Parses "VID:PID" (hexadecimal, each side trimmed, optional 0x prefix).
[[nodiscard]] Result<DeviceSelector> parse_vid_pid(std::string_view text);
// "1532:00a6": the ids as parse_vid_pid takes them, the way every program
// prints them.
[[nodiscard]] std::string vid_pid_text(std::uint16_t vendor_id, std::uint16_t product_id);
// Parses one side of a selector; nullopt when it is not a 16-bit hex number.
[[nodiscard]] std::optional<std::uint16_t> parse_hex_u16(std::string_view text);

// ---------------------------------------------------------------------------
// Report frame

inline constexpr std::size_t REPORT_ARGS_SIZE = 80;
inline constexpr std::size_t REPORT_SIZE = 90;
inline constexpr std::size_t FEATURE_REPORT_SIZE = 91;  // report id + report

// One 90-byte protocol report; the same record carries requests and replies.
struct Report {
    std::uint8_t status = 0;
    std::uint8_t transaction_id = 0;
    std::uint16_t remaining_packets = 0;
    std::uint8_t protocol_type = 0;
    std::uint8_t data_size = 0;
    std::uint8_t command_class = 0;
    std::uint8_t command_id = 0;
    std::array<std::uint8_t, REPORT_ARGS_SIZE> args{};

    bool operator==(const Report&) const = default;
};

// XOR of report bytes 2..87 (remaining packets through the last argument).
[[nodiscard]] std::uint8_t report_checksum(const Report& report) noexcept;
// The 91-byte feature report: report id 0, the report, checksum, reserved 0.
[[nodiscard]] std::array<std::uint8_t, FEATURE_REPORT_SIZE> encode_report(const Report& report) noexcept;
// Decodes a 90-byte report; the checksum and reserved bytes are ignored.
[[nodiscard]] Report decode_report(std::span<const std::uint8_t, REPORT_SIZE> bytes) noexcept;

// ---------------------------------------------------------------------------
// HID context and transport

// Log target of the transport's debug and trace lines.
inline constexpr std::string_view TRANSPORT_LOG_TARGET = "vexil_hid::transport";
// The library's loggers, for a program to register, and the target that
// names them all in a log filter.
inline constexpr std::array<std::string_view, 1> HID_LOGGERS{TRANSPORT_LOG_TARGET};
inline constexpr std::string_view HID_LOG_FILTER_TARGET = "vexil_hid";

// One enumerated HID interface (on Windows: one top-level collection of
// it), copied out of hidapi's list.
struct HidDeviceEntry {
    std::uint16_t vendor_id = 0;
    std::uint16_t product_id = 0;
    int interface_number = -1;
    std::uint16_t usage_page = 0;
    std::uint16_t usage = 0;
    std::string path;
    std::optional<std::wstring> serial_number;
    std::string product;  // the product string hidapi reports, as UTF-8 (may be empty)
};

class AddedModels;

// The initialised hidapi library plus its cached enumeration list, and the
// models added at run time that listing and opening see beside the
// built-in catalogue. Move-only. hidapi is one library per process: every context shares it,
// and the last context destroyed releases it (hid_exit).
class HidContext {
public:
    // Initialises hidapi; the list starts empty and opens nothing until
    // refresh_device_list fills it.
    [[nodiscard]] static Result<HidContext> create();

    HidContext(HidContext&& other) noexcept;
    HidContext& operator=(HidContext&& other) noexcept;
    HidContext(const HidContext&) = delete;
    HidContext& operator=(const HidContext&) = delete;
    ~HidContext();

    // Empties the list and fills it from hid_enumerate(0, 0) in hidapi's
    // order. A failing enumeration leaves the list empty.
    void refresh_device_list();
    [[nodiscard]] std::span<const HidDeviceEntry> devices() const noexcept { return devices_; }

    // The added models every later lookup sees (null: none). A device or a
    // listed mouse of an earlier set keeps that set alive.
    void set_added_models(std::shared_ptr<const AddedModels> models) noexcept { added_ = std::move(models); }
    [[nodiscard]] const std::shared_ptr<const AddedModels>& added_models() const noexcept { return added_; }

private:
    HidContext() = default;
    bool owns_library_ = false;
    std::vector<HidDeviceEntry> devices_;
    std::shared_ptr<const AddedModels> added_;
};

// The lock that keeps exchanges with one mouse apart across processes;
// internal to the library (see Transport::transact).
struct ExchangeLock;
struct ExchangeLockCloser {
    void operator()(ExchangeLock* lock) const noexcept;
};

// One open HID interface and the request/reply exchange on it.
class Transport {
public:
    static constexpr std::chrono::microseconds DELAY{800};

    // Opens the first unit with these ids on that interface (for a negative
    // one, the interface of the first entry listed with them), as list_mice
    // chooses its entry: the mouse collection where the unit lists several,
    // else its first entry. An entry without an interface number counts as
    // interface 0. No match: NotFound.
    [[nodiscard]] static Result<Transport> open(const HidContext& api, std::uint16_t vendor_id,
                                                std::uint16_t product_id, int interface);
    // Opens this enumerated interface: by its path, or by its ids and serial
    // number when it has no path.
    [[nodiscard]] static Result<Transport> open_entry(const HidDeviceEntry& entry);

    // Writes the request, waits DELAY, reads the reply, checks the echo and
    // the status. A reply that is not final (status 0x00 or 0x01, or the
    // echo of another request: a wireless receiver answering late) is read
    // again, without resending, after pauses of 1 ms doubling to 16 ms, until
    // a final reply or 500 ms after the write. A reply still busy with this
    // request then is CommandTimeout (past_deadline), one that echoes
    // another request ResponseMismatch. Each re-read is traced. Write and
    // read failures end the exchange at once.
    // From the write to the last read, the exchange holds a lock shared by
    // every process and user on the same unit (see unit_path), so programs
    // that have the mouse open at once never interleave their exchanges. A
    // lock not obtained within a second is an error of kind Hid, and nothing
    // is written. Where the unit cannot be locked (no device node to open),
    // the transport works without it.
    [[nodiscard]] Result<Report> transact(const Report& request);

    [[nodiscard]] std::chrono::nanoseconds delay() const noexcept { return delay_; }
    // How many requests transact has written or tried to write.
    [[nodiscard]] int exchanges() const noexcept { return exchanges_; }
    // The path it was opened by; empty when opened by ids and serial number.
    [[nodiscard]] const std::string& path() const noexcept { return path_; }

private:
    struct Closer {
        void operator()(hid_device_* handle) const noexcept;
    };
    Transport(hid_device_* handle, std::string path,
              std::unique_ptr<ExchangeLock, ExchangeLockCloser> lock) noexcept
        : handle_(handle), path_(std::move(path)), lock_(std::move(lock)) {}

    std::unique_ptr<hid_device_, Closer> handle_;
    std::string path_;
    std::unique_ptr<ExchangeLock, ExchangeLockCloser> lock_;  // null: none for this unit
    std::chrono::nanoseconds delay_ = DELAY;
    int exchanges_ = 0;
};

// ---------------------------------------------------------------------------
// Catalogue

enum class EffectKind : std::uint8_t {
    Off = 0,
    Static = 1,
    Spectrum = 2,
    BreathRandom = 3,
    BreathSingle = 4,
    BreathDual = 5,
    Reactive = 6,
};

struct Zone {
    std::string_view name;
    std::uint8_t led_id = 0;
    bool operator==(const Zone&) const = default;
};

struct DpiCaps {
    std::uint16_t min_dpi = 0;
    std::uint16_t max_dpi = 0;
    std::uint8_t max_stages = 0;
    std::uint8_t transaction_id = 0;
    bool operator==(const DpiCaps&) const = default;
};

struct IdleCaps {
    std::uint16_t min_seconds = 0;
    std::uint16_t max_seconds = 0;
    std::uint8_t transaction_id = 0;
    bool operator==(const IdleCaps&) const = default;
};

struct PollingCaps {
    std::span<const std::uint16_t> rates_hz;
    std::uint8_t transaction_id = 0;
};

// How a model's lighting differs from the usual requests.
struct LightingQuirks {
    // Brightness requests carry this transaction id instead of the group's.
    std::optional<std::uint8_t> brightness_transaction_id;
    // A static colour is sent as a switch to custom mode followed by a
    // colour row, not as one effect request.
    bool static_as_colour_row = false;

    bool operator==(const LightingQuirks&) const = default;
};

struct LightingCaps {
    std::span<const Zone> zones;
    std::span<const EffectKind> effects;
    std::uint8_t transaction_id = 0;
    LightingQuirks quirks{};
};

struct BatteryCaps {
    std::uint8_t transaction_id = 0;
    bool operator==(const BatteryCaps&) const = default;
};

// One read-only catalogue record.
struct DeviceSpec {
    std::string_view name;
    std::uint16_t vendor_id = 0;
    std::uint16_t product_id = 0;
    int interface = 0;
    std::optional<DpiCaps> dpi;
    std::optional<IdleCaps> idle;
    std::optional<PollingCaps> polling;
    std::optional<LightingCaps> lighting;
    std::optional<BatteryCaps> battery;
    std::uint8_t firmware_transaction_id = 0;
    std::uint8_t serial_transaction_id = 0;
};

inline constexpr std::uint16_t RAZER_VENDOR_ID = 0x1532;
inline constexpr std::size_t DEVICE_CATALOGUE_SIZE = 111;

// Every supported model; the order decides automatic selection.
extern const std::array<DeviceSpec, DEVICE_CATALOGUE_SIZE> DEVICE_CATALOGUE;

// The zone with this name in any case of its ASCII letters, or nullptr.
[[nodiscard]] const Zone* find_zone(const LightingCaps& lighting, std::string_view name) noexcept;

// The record for these ids, or nullptr.
[[nodiscard]] const DeviceSpec* find_device_spec(std::uint16_t vendor_id, std::uint16_t product_id) noexcept;
// The record with this name in any case of its ASCII letters, or nullptr.
[[nodiscard]] const DeviceSpec* find_device_spec_by_name(std::string_view name) noexcept;

// Every lighting zone the catalogue's records use, each LED id once, in the
// order the records first use them.
[[nodiscard]] std::span<const Zone> catalogue_zones() noexcept;

// A record that owns its name and lists: what a probe proposes, and what a
// file of added models holds. Its zones are catalogue zones (their names
// stay valid for the whole program).
struct ModelRecord {
    struct Polling {
        std::vector<std::uint16_t> rates_hz;
        std::uint8_t transaction_id = 0;
        bool operator==(const Polling&) const = default;
    };
    struct Lighting {
        std::vector<Zone> zones;
        std::vector<EffectKind> effects;
        std::uint8_t transaction_id = 0;
        LightingQuirks quirks{};
        bool operator==(const Lighting&) const = default;
    };

    std::string name;
    std::uint16_t vendor_id = 0;
    std::uint16_t product_id = 0;
    int interface = 0;
    std::optional<DpiCaps> dpi;
    std::optional<IdleCaps> idle;
    std::optional<Polling> polling;
    std::optional<Lighting> lighting;
    std::optional<BatteryCaps> battery;
    std::uint8_t firmware_transaction_id = 0;
    std::uint8_t serial_transaction_id = 0;

    bool operator==(const ModelRecord&) const = default;
};

// The record as a DeviceSpec; it views the record's name and lists, so it is
// valid while the record lives unchanged.
[[nodiscard]] DeviceSpec device_spec_of(const ModelRecord& record) noexcept;

// Models a user added from probes: the records, and the specs viewing them.
// Neither moves once built, so a DeviceSpec stays valid while the set lives; hold
// a set in a shared_ptr (see HidContext::set_added_models).
class AddedModels {
public:
    // Records whose ids a built-in record or an earlier record holds are
    // dropped: the built-in record, or the first, wins.
    explicit AddedModels(std::vector<ModelRecord> records);
    AddedModels(const AddedModels&) = delete;
    AddedModels& operator=(const AddedModels&) = delete;

    [[nodiscard]] std::span<const ModelRecord> records() const noexcept { return records_; }
    [[nodiscard]] std::span<const DeviceSpec> specs() const noexcept { return specs_; }

private:
    std::vector<ModelRecord> records_;
    std::vector<DeviceSpec> specs_;
};

// The one lookup every program goes through: the built-in record for these
// ids, else the added one, else nullptr.
[[nodiscard]] const DeviceSpec* find_model(const HidContext& api, std::uint16_t vendor_id,
                                           std::uint16_t product_id) noexcept;
// The same by name, in any case of its ASCII letters.
[[nodiscard]] const DeviceSpec* find_model_by_name(const HidContext& api, std::string_view name) noexcept;
// Every record a lookup sees: the built-in catalogue in its order, then the
// added models in theirs. Automatic selection tries them in this order.
[[nodiscard]] std::vector<const DeviceSpec*> all_models(const HidContext& api);
// Whether the record is an added model rather than a built-in row.
[[nodiscard]] bool is_added_model(const DeviceSpec& spec) noexcept;

// ---------------------------------------------------------------------------
// Discovery

// An open mouse: its catalogue record and the transport that owns the handle.
class Device {
public:
    // The record must outlive the device: a catalogue row, a record of the
    // added models the device keeps alive, or in tests a record of their
    // own. A temporary would dangle, so it cannot be passed.
    Device(const DeviceSpec& spec, Transport transport,
           std::shared_ptr<const AddedModels> added = nullptr) noexcept
        : spec_(&spec), added_(std::move(added)), transport_(std::move(transport)) {}
    Device(const DeviceSpec&& spec, Transport transport,
           std::shared_ptr<const AddedModels> = nullptr) = delete;

    [[nodiscard]] const DeviceSpec& device_spec() const noexcept { return *spec_; }
    [[nodiscard]] Transport& transport() noexcept { return transport_; }
    [[nodiscard]] const Transport& transport() const noexcept { return transport_; }

private:
    const DeviceSpec* spec_;
    std::shared_ptr<const AddedModels> added_;  // the set an added record lives in
    Transport transport_;
};

// The unit an entry's path names: the path without its collection part
// ("&colNN", in any case, wherever it stands). Windows lists each top-level
// collection of an interface as an entry of its own, with a path such as
// \\?\hid#vid_1532&pid_0085&mi_00&col01#7&...#{...}; those entries are one
// mouse. Elsewhere the path is the unit's already.
[[nodiscard]] std::string unit_path(std::string_view path);

// One supported mouse present: its record, and the entry opening it opens.
struct MouseEntry {
    const DeviceSpec* spec = nullptr;
    HidDeviceEntry entry;
    int collections = 1;                       // how many entries its unit lists
    std::shared_ptr<const AddedModels> added;  // keeps an added record alive
};

// Each supported mouse present once, in enumeration order, from the cached
// list (nothing is opened). A mouse is a unit (see unit_path) of a
// built-in or added model on its record's interface, an entry without an
// interface number counting as interface 0; its entry is the unit's mouse
// collection (usage page 0x0001, usage 0x0002), else its first listed.
// Listing, choosing and opening all follow this one rule.
[[nodiscard]] std::vector<MouseEntry> list_mice(const HidContext& api);

// A Razer device present whose ids no record holds, built-in or added. It
// lists a mouse collection, but a keyboard or a dock can too: it is not
// known to be a mouse.
struct UnknownDevice {
    std::uint16_t vendor_id = 0;
    std::uint16_t product_id = 0;
    std::string product;  // hidapi's product string, UTF-8 (may be empty)
    std::optional<std::wstring> serial_number;
    bool operator==(const UnknownDevice&) const = default;
};

// Each such device once per ids and serial number (its interfaces and
// collections count once), in enumeration order, from the cached list:
// entries of vendor 0x1532 whose unit (see list_mice) chooses a mouse
// collection (usage page 0x0001, usage 0x0002). Nothing is opened.
[[nodiscard]] std::vector<UnknownDevice> list_unknown_devices(const HidContext& api);

// The command that probes such a device and adds its model, as this
// platform runs it: on Linux "sudo vexil probe 1532:00e0 --save".
[[nodiscard]] std::string add_model_command(std::uint16_t vendor_id, std::uint16_t product_id);

// Opens a listed mouse's entry.
[[nodiscard]] Result<Device> open_mouse(const MouseEntry& mouse);

// Opens the model with these ids, built-in or added (UnsupportedDevice if
// no lookup finds it; nothing is opened then).
[[nodiscard]] Result<Device> open_device_by_id(const HidContext& api, std::uint16_t vendor_id,
                                               std::uint16_t product_id);
// Opens the first listed model in all_models' order; NotFound 1532:0000 when
// none is listed. When none opens, the latest failure, except that a
// NotFound never hides a failure of another kind (such as PermissionDenied).
[[nodiscard]] Result<Device> open_first_supported(const HidContext& api);

// ---------------------------------------------------------------------------
// Performance: DPI, DPI stages, polling rate

struct DpiPair {
    std::uint16_t x = 0;
    std::uint16_t y = 0;
    bool operator==(const DpiPair&) const = default;
};

struct DpiStages {
    std::vector<DpiPair> stages;
    std::uint8_t active = 0;  // as reported by the device, counted from 1
    bool operator==(const DpiStages&) const = default;
};

[[nodiscard]] Result<DpiPair> get_dpi(Device& device);
[[nodiscard]] Result<void> set_dpi(Device& device, std::uint16_t x, std::uint16_t y);
[[nodiscard]] Result<DpiStages> get_dpi_stages(Device& device);
[[nodiscard]] Result<void> set_dpi_stages(Device& device, std::uint8_t active,
                                          std::span<const DpiPair> stages);
[[nodiscard]] Result<std::uint16_t> get_polling_rate(Device& device);
[[nodiscard]] Result<void> set_polling_rate(Device& device, std::uint16_t rate_hz);

// ---------------------------------------------------------------------------
// Lighting

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    bool operator==(const Rgb&) const = default;
};

// A lighting effect with the data its kind needs; the named constructors
// fill exactly those fields.
struct Effect {
    EffectKind kind = EffectKind::Off;
    Rgb color{};
    Rgb color2{};
    std::uint8_t speed = 0;

    static constexpr Effect off() { return {EffectKind::Off}; }
    static constexpr Effect static_color(Rgb c) { return {EffectKind::Static, c}; }
    static constexpr Effect spectrum() { return {EffectKind::Spectrum}; }
    static constexpr Effect breath_random() { return {EffectKind::BreathRandom}; }
    static constexpr Effect breath_single(Rgb c) { return {EffectKind::BreathSingle, c}; }
    static constexpr Effect breath_dual(Rgb c1, Rgb c2) { return {EffectKind::BreathDual, c1, c2}; }
    static constexpr Effect reactive(std::uint8_t speed, Rgb c) {
        return {EffectKind::Reactive, c, {}, speed};
    }

    bool operator==(const Effect&) const = default;
};

// The reactive effect's speeds; set_effect clamps into this range.
inline constexpr std::uint8_t REACTIVE_SPEED_MIN = 1;
inline constexpr std::uint8_t REACTIVE_SPEED_MAX = 4;

[[nodiscard]] Result<std::uint8_t> get_brightness(Device& device, const Zone& zone);
[[nodiscard]] Result<void> set_brightness(Device& device, const Zone& zone, std::uint8_t brightness);
[[nodiscard]] Result<void> set_effect(Device& device, const Zone& zone, const Effect& effect);

// ---------------------------------------------------------------------------
// Power and identity

struct BatteryStatus {
    bool charging = false;
    std::uint8_t level_percent = 0;
    std::uint8_t low_threshold_percent = 0;
    bool operator==(const BatteryStatus&) const = default;
};

struct FirmwareVersion {
    std::uint8_t major = 0;
    std::uint8_t minor = 0;
    bool operator==(const FirmwareVersion&) const = default;
};

// The device's 0..255 scale to percent and back, rounding to nearest.
[[nodiscard]] constexpr std::uint8_t byte_to_percent(std::uint8_t byte) noexcept {
    return static_cast<std::uint8_t>((byte * 100U + 127U) / 255U);
}
[[nodiscard]] constexpr std::uint8_t percent_to_byte(std::uint8_t percent) noexcept {
    return static_cast<std::uint8_t>((percent * 255U + 50U) / 100U);
}

// The low-battery thresholds a mouse accepts, on its scale and in percent:
// set_low_battery_threshold takes 0..100 % and clamps into this range.
inline constexpr std::uint8_t LOW_BATTERY_THRESHOLD_MIN_BYTE = 0x0c;
inline constexpr std::uint8_t LOW_BATTERY_THRESHOLD_MAX_BYTE = 0x3f;
inline constexpr std::uint8_t LOW_BATTERY_THRESHOLD_MIN_PERCENT =
    byte_to_percent(LOW_BATTERY_THRESHOLD_MIN_BYTE);
inline constexpr std::uint8_t LOW_BATTERY_THRESHOLD_MAX_PERCENT =
    byte_to_percent(LOW_BATTERY_THRESHOLD_MAX_BYTE);
static_assert(LOW_BATTERY_THRESHOLD_MIN_PERCENT == 5 && LOW_BATTERY_THRESHOLD_MAX_PERCENT == 25);

// The level and the charging state alone: what a battery indicator reads,
// two exchanges instead of get_battery's three.
struct BatteryCharge {
    std::uint8_t level_percent = 0;
    bool charging = false;
    bool operator==(const BatteryCharge&) const = default;
};

[[nodiscard]] Result<BatteryCharge> get_battery_charge(Device& device);
[[nodiscard]] Result<BatteryStatus> get_battery(Device& device);
[[nodiscard]] Result<void> set_low_battery_threshold(Device& device, std::uint8_t percent);
[[nodiscard]] Result<std::uint16_t> get_idle_time(Device& device);
[[nodiscard]] Result<void> set_idle_time(Device& device, std::uint16_t seconds);
[[nodiscard]] Result<FirmwareVersion> get_firmware_version(Device& device);
[[nodiscard]] Result<std::string> get_serial(Device& device);

// ---------------------------------------------------------------------------
// Probe: what a device Vexil does not know answers, by reading only

// The groups a probe reads, in the order it reads them.
enum class ProbeGroup : std::uint8_t { Firmware, Serial, Dpi, Stages, Polling, Idle, Battery, Lighting };

// One read that answered with a plausible value.
struct ProbeAnswer {
    ProbeGroup group = ProbeGroup::Firmware;
    std::uint8_t transaction_id = 0;
    std::string value;  // as a person reads it: "1.2", "800x800", "1000 Hz", "Logo: 255"
    bool operator==(const ProbeAnswer&) const = default;
};

struct ProbeOptions {
    // The model's name; without one, hidapi's product string, else "Razer <VID:PID>".
    std::optional<std::string> name;
    // The record whose limits and lighting quirks the proposal copies
    // (maximum and minimum DPI, stage count, idle range, polling rates,
    // effects). Which groups exist, and their transaction ids, still come
    // only from the device.
    const DeviceSpec* like = nullptr;
    // The maximum DPI (PROBE_DPI_MIN..PROBE_DPI_MAX); it wins over `like`.
    // Without either, the highest DPI the device reported.
    std::optional<std::uint16_t> max_dpi;
    // The clock each read is timed by.
    std::chrono::steady_clock::time_point (*now)() = [] { return std::chrono::steady_clock::now(); };
};

struct ProbeResult {
    // The record the answers support; nullopt when firmware answered under
    // no transaction id on any interface (asleep, or not this protocol).
    std::optional<ModelRecord> record;
    std::vector<ProbeAnswer> answers;
    int exchanges = 0;
    // The probe stopped early to stay within its exchange or time budget.
    bool cut_short = false;
};

// A plausible DPI: the range set_dpi accepts at most.
inline constexpr std::uint16_t PROBE_DPI_MIN = 100;
inline constexpr std::uint16_t PROBE_DPI_MAX = 45000;
// What one probe may spend at most.
inline constexpr int PROBE_MAX_EXCHANGES = 60;
inline constexpr std::chrono::seconds PROBE_TIME_BUDGET{10};

// Reads what the device with these ids answers, through the library's own
// getters and nothing else: firmware, serial; DPI, stages; polling; idle;
// battery; the brightness of each catalogue LED id. It starts on interface
// 0 and tries the device's other interfaces, in the order listed, while
// none answers. Transaction ids: firmware under each id the catalogue uses
// for it, the most common first; every other group under the id firmware
// answered to first, then the ids the catalogue uses for that group. A read
// that runs to the transport's deadline ends its group. Nothing is ever
// written. NotFound when the ids are not listed; the open's error when
// interface 0 cannot be opened.
[[nodiscard]] Result<ProbeResult> probe_device(const HidContext& api, DeviceSelector ids,
                                               const ProbeOptions& options = {});

}  // namespace vexil

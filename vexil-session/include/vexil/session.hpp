// vexil-session: what both programs do with a mouse, without any UI.
//
// One connection attempt, the connect-time snapshot and its read, and the
// writes a program can make (each one library command) with the snapshot
// patched after a success. The window and the `vexil` command both call
// these, so the two cannot disagree on what a setting sends.
#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>
#include <vexil/hid.hpp>

namespace vexil::session {

// ---------------------------------------------------------------------------
// Connecting and the snapshot

// The log target of the session layer's own lines (failed reads, at debug).
inline constexpr std::string_view SESSION_LOG_TARGET = "vexil_session";

// The loggers of the session layer and of the library under it, for a
// program to register, and the targets its default log filter names for
// them. Every program that uses the session layer hands over these two.
inline constexpr auto LIBRARY_LOGGERS = [] {
    std::array<std::string_view, 1 + HID_LOGGERS.size()> loggers{SESSION_LOG_TARGET};
    std::ranges::copy(HID_LOGGERS, loggers.begin() + 1);
    return loggers;
}();
inline constexpr std::array<std::string_view, 2> LIBRARY_LOG_FILTER_TARGETS{SESSION_LOG_TARGET,
                                                                            HID_LOG_FILTER_TARGET};

// Shown in place of a serial or firmware version that could not be read.
inline constexpr std::string_view UNAVAILABLE = "(unavailable)";

// A mouse's settings as read at connect time and patched by successful
// writes. A value the mouse lacks or failed to return is nullopt.
struct DeviceState {
    std::string name;  // the catalogue model name
    std::optional<std::string> serial;
    std::optional<FirmwareVersion> firmware;
    std::optional<DpiPair> dpi;
    std::optional<std::uint16_t> polling_rate_hz;
    std::optional<std::uint8_t> brightness;  // of the first lighting zone
    // The other zones' brightness, by LED id, once read or set.
    std::map<std::uint8_t, std::uint8_t> zone_brightness;
    std::optional<DpiStages> stages;
    std::optional<BatteryStatus> battery;
    std::optional<std::uint16_t> idle_seconds;
    // The read that ended the snapshot early: the mouse was still busy when
    // the transport's deadline passed, so every later read was skipped.
    std::optional<DeviceError> read_timeout;

    bool operator==(const DeviceState&) const = default;
};

// Reads the settings in a fixed order (serial, firmware, DPI, polling rate,
// brightness, stages, battery, idle), at most ten exchanges, and writes
// nothing. A failed read leaves its value empty, is logged at debug level,
// and the sequence goes on; except a read that timed out at the
// transport's deadline, which ends the sequence (each later read would
// wait as long) and is kept in read_timeout.
[[nodiscard]] DeviceState read_device_state(Device& device);

// Refreshes the enumeration list, then opens the selector's model, or
// without one the first supported model in catalogue order. With a path,
// the listed mouse of the selector's model whose unit that path names comes
// first (one of two mice of one model), opened at the entry listing it
// chose; when it is not listed, the model's first unit. Sends nothing.
[[nodiscard]] Result<Device> open_device(HidContext& hid, const std::optional<DeviceSelector>& selector,
                                         std::string_view path = {});

struct Connection {
    Device device;
    DeviceState state;
};

// One connection attempt: open_device, then read_device_state.
[[nodiscard]] Result<Connection> connect(HidContext& hid, const std::optional<DeviceSelector>& selector,
                                         std::string_view path = {});

// The brightness of one lighting zone, read now (one exchange) and kept in
// the snapshot: the first zone's as `brightness`, another's in
// zone_brightness. A failure leaves the snapshot as it was.
[[nodiscard]] Result<std::uint8_t> read_zone_brightness(Device& device, DeviceState& state, const Zone& zone);

// ---------------------------------------------------------------------------
// The supported mice present, found from the enumeration list alone: no
// device is opened and nothing is sent.

// One supported mouse: the library's listed mouse, and how the programs
// name it.
struct PresentMouse : MouseEntry {
    std::string label;  // the model name; "Name (2)" for a second unit of the model, and so on
};

// Each supported mouse present once, in enumeration order (the library's
// list_mice, so listing never disagrees with what opening picks).
[[nodiscard]] std::vector<PresentMouse> list_present_mice(const HidContext& hid);

// ---------------------------------------------------------------------------
// Changes

// How both programs show a firmware version: "v1.2".
[[nodiscard]] std::string firmware_text(FirmwareVersion firmware);

// What an effect kind takes, and how the programs name it.
struct EffectInfo {
    EffectKind kind = EffectKind::Off;
    std::string_view name;   // on the command line: "breath-dual"
    std::string_view label;  // in the window: "Breath (dual)"
    bool takes_color = false;
    bool takes_color2 = false;
    bool takes_speed = false;
};

// One row per kind, in EffectKind order (checked where it is defined).
inline constexpr std::array<EffectInfo, 7> EFFECTS{{
    {EffectKind::Off, "off", "Off"},
    {EffectKind::Static, "static", "Static", true},
    {EffectKind::Spectrum, "spectrum", "Spectrum"},
    {EffectKind::BreathRandom, "breath-random", "Breath (random)"},
    {EffectKind::BreathSingle, "breath-single", "Breath (single)", true},
    {EffectKind::BreathDual, "breath-dual", "Breath (dual)", true, true},
    {EffectKind::Reactive, "reactive", "Reactive", true, false, true},
}};

[[nodiscard]] constexpr const EffectInfo& effect_info(EffectKind kind) noexcept {
    return EFFECTS[static_cast<std::size_t>(kind)];
}

// The kind with this command-line name (exact), or nullopt.
[[nodiscard]] std::optional<EffectKind> find_effect(std::string_view name) noexcept;

// The reactive speed both programs start from.
inline constexpr std::uint8_t DEFAULT_REACTIVE_SPEED = 2;

// The effect of this kind, carrying only the data the kind uses.
[[nodiscard]] Effect effect_of(EffectKind kind, Rgb color, Rgb color2, std::uint8_t speed) noexcept;

// One write a program can make. Each maps to exactly one library command,
// with the library's own argument checks.
struct SetDpi {
    DpiPair dpi;
};
struct SetDpiStages {
    std::uint8_t active = 1;
    std::vector<DpiPair> stages;
};
struct SetPollingRate {
    std::uint16_t rate_hz = 0;
};
struct SetBrightness {
    Zone zone;
    std::uint8_t brightness = 0;
};
struct SetEffect {
    Zone zone;
    Effect effect;
};
struct SetLowBatteryThreshold {
    std::uint8_t percent = 0;
};
struct SetIdleTime {
    std::uint16_t seconds = 0;
};

using Change = std::variant<SetDpi, SetDpiStages, SetPollingRate, SetBrightness, SetEffect,
                            SetLowBatteryThreshold, SetIdleTime>;

// The words a failure of this change is reported under ("set DPI", ...).
[[nodiscard]] std::string_view change_label(const Change& change) noexcept;

// Sends the change's one command; nothing else reaches the device.
[[nodiscard]] Result<void> send_change(Device& device, const Change& change);

// Records in the snapshot a change the device accepted: brightness for
// its zone, the first in `brightness`, others in zone_brightness; an
// effect is not kept.
void patch_state(DeviceState& state, const DeviceSpec& spec, const Change& change);

// Keeps a zone's brightness in the snapshot: the first zone's in
// `brightness`, another's in zone_brightness.
void keep_brightness(DeviceState& state, const DeviceSpec& spec, const Zone& zone, std::uint8_t brightness);

// send_change, then patch_state on success.
[[nodiscard]] Result<void> apply_change(Device& device, DeviceState& state, const Change& change);

// ---------------------------------------------------------------------------
// Texts that differ between platforms

// What to do when a mouse could not be opened for lack of rights, one line
// per entry: the window's permission screen and the tray's tooltip.
[[nodiscard]] std::span<const std::string_view> permission_hint();

// ---------------------------------------------------------------------------
// The file of added models

// The longest model name a models file may hold, in bytes.
inline constexpr std::size_t MODEL_NAME_MAX_BYTES = 64;

// What a models file held: the records that passed every check, in file
// order, and one line per problem (the file, the line where known, what is
// wrong).
struct ModelsFile {
    std::vector<ModelRecord> records;
    std::vector<std::string> problems;
};

// Reads a models file's text: a JSON array of records, each as
// model_record_json writes one. A file that is not such an array gives one
// problem and no records. A record with a wrong field (an id that is not
// four hex digits on each side, a transaction id outside 0..255, a DPI
// outside 100..45000, an unknown zone or effect, a name longer than
// MODEL_NAME_MAX_BYTES, a key it does not know, ...) is skipped with a
// problem naming it, and so is a record whose ids the built-in catalogue or
// an earlier record holds; the others load.
[[nodiscard]] ModelsFile parse_models_file(std::string_view text, std::string_view file_name);

// One record as a JSON object: "name", "id", "interface",
// "firmware_transaction_id", "serial_transaction_id", then "dpi",
// "polling", "idle", "battery" and "lighting" for the groups it has.
// Transaction ids are numbers; zones and effects go by name. indent < 0:
// one line; else pretty, indented by that many spaces.
[[nodiscard]] std::string model_record_json(const ModelRecord& record, int indent = -1);

// A whole models file: the records as one JSON array, then a newline.
[[nodiscard]] std::string models_file_text(std::span<const ModelRecord> records);

// A models file's text with `record` in it, in place of the entry of the
// same ids if there is one, else at the end. Every other entry is kept as it
// stands, also one that does not load, so saving never loses a record. An
// empty text is an empty file. A text that is not a JSON array gives the
// problem, as parse_models_file words it: nothing may be written then.
[[nodiscard]] std::expected<std::string, std::string> models_file_with(std::string_view text,
                                                                       const ModelRecord& record,
                                                                       std::string_view file_name);

// A models file's text without the entries of these ids, and how many there
// were; the other entries are kept as they stand. Not a JSON array: as above.
struct ModelsFileEdit {
    std::string text;
    std::size_t removed = 0;
};
[[nodiscard]] std::expected<ModelsFileEdit, std::string> models_file_without(std::string_view text,
                                                                             DeviceSelector ids,
                                                                             std::string_view file_name);

// The environment variable that names another models file.
inline constexpr const char* MODELS_FILE_ENV = "VEXIL_MICE_FILE";

// Where the models file is: the file VEXIL_MICE_FILE names, else on Linux
// /etc/vexil/mice.json (every user reads it; root writes it), on Windows
// %APPDATA%\Vexil\mice.json. Empty when the platform names no place.
[[nodiscard]] std::filesystem::path models_file_path();

// The models file as a running program follows it: each refresh reads it
// again when its modification time or size changed since the last read,
// so an added or forgotten model shows at the next listing without a
// restart.
class AddedModelsFile {
public:
    explicit AddedModelsFile(std::filesystem::path path) : path_(std::move(path)) {}

    // The first call, and every call after the file changed (or appeared or
    // went), reads it and hands its records to `hid`; each problem is
    // logged at warn, one line naming the file, and returned. A missing
    // file is normal and silent: no added models. An unreadable or broken
    // file costs only the added models; the built-in catalogue is never
    // touched. Unchanged: nothing is read and nothing returned.
    std::vector<std::string> refresh(HidContext& hid);

    [[nodiscard]] const std::filesystem::path& path() const noexcept { return path_; }

private:
    struct Stamp {
        std::filesystem::file_time_type time;
        std::uintmax_t size = 0;
        bool operator==(const Stamp&) const = default;
    };
    std::filesystem::path path_;
    bool read_ = false;
    std::optional<Stamp> stamp_;  // nullopt: there was no file
};

// The text of a file, or why it could not be read (ENOENT included).
[[nodiscard]] std::expected<std::string, std::error_code> read_text_file(const std::filesystem::path& path);

// ---------------------------------------------------------------------------
// Watching the battery (the tray): when to read, what a reading becomes,
// what is shown and when to warn. Nothing here reads a clock: callers pass
// the time in, so the rules are tested by feeding scripted readings.

// The levels (percent) under which the tray warns. They decide
// notifications only; the low-battery threshold stored in the mouse is
// another setting and is never touched.
struct WarningThresholds {
    std::uint8_t warn = 15;     // 1..100
    std::uint8_t critical = 5;  // 0 turns the second warning off; else below warn
    bool operator==(const WarningThresholds&) const = default;
};

// The thresholds as typed (any int, so an error names the value given), or
// why they are refused ("--critical must be below --warn").
[[nodiscard]] std::expected<WarningThresholds, std::string> check_thresholds(int warn, int critical);

// A local wall-clock minute, for "asleep, read at 14:05".
struct ClockTime {
    std::uint8_t hour = 0;
    std::uint8_t minute = 0;
    bool operator==(const ClockTime&) const = default;
};

enum class BatteryAlert : std::uint8_t { Low, CriticallyLow };

// Why a reading is made: by the schedule (at start, every interval, at
// wake), or on demand (the menu opening, "Refresh").
enum class ReadingKind : std::uint8_t { Scheduled, OnDemand };

// The rules for one mouse's readings. A reading is level and charging (two
// exchanges); a failed one never becomes a value. A level of 0 is taken only
// when the next reading confirms it. Two failed readings in a row make the
// mouse asleep: the last good value stays, marked so, and it is read every
// 5 minutes instead of every minute until a reading succeeds. Each warning
// needs two good readings in a row below its threshold, never while
// charging, and re-arms after charging is seen or the level is back above
// its threshold plus 10.
// Only scheduled readings count towards confirming a 0, a warning's two
// readings in a row and "asleep". A reading on demand updates what is
// shown (a good level other than an unconfirmed 0) and ends "asleep" when
// the mouse answers, but neither counts nor resets any run and never warns:
// readings on demand come as fast as someone clicks, and counting them
// would turn a sleeping mouse's lone 0 into a confirmed 0 and a false alarm.
class BatteryRules {
public:
    static constexpr std::chrono::seconds AWAKE_INTERVAL{60};
    static constexpr std::chrono::seconds ASLEEP_INTERVAL{300};
    static constexpr int FAILURES_UNTIL_ASLEEP = 2;
    static constexpr std::uint8_t REARM_MARGIN = 10;

    explicit BatteryRules(WarningThresholds thresholds) noexcept;

    // One reading's outcome, taken at `at`. Returns the warning it raises.
    std::optional<BatteryAlert> record(const Result<BatteryCharge>& reading, ClockTime at,
                                       ReadingKind kind = ReadingKind::Scheduled);

    // The last good reading (a confirmed one), when it was taken, and
    // whether the mouse counts as asleep.
    [[nodiscard]] const std::optional<BatteryCharge>& shown() const noexcept { return shown_; }
    [[nodiscard]] std::optional<ClockTime> read_at() const noexcept { return read_at_; }
    [[nodiscard]] bool asleep() const noexcept { return failures_ >= FAILURES_UNTIL_ASLEEP; }
    // How long until the next scheduled reading.
    [[nodiscard]] std::chrono::seconds interval() const noexcept;

private:
    WarningThresholds thresholds_;
    std::optional<BatteryCharge> shown_;
    std::optional<ClockTime> read_at_;
    std::optional<BatteryCharge> unconfirmed_zero_;
    int failures_ = 0;
    int below_warn_ = 0;      // good readings in a row below warn
    int below_critical_ = 0;  // good readings in a row below critical
    bool warn_armed_ = true;
    bool critical_armed_ = true;
};

// What the tray shows: which mouse, its last good reading and whether it
// sleeps, or why there is none.
struct BatteryView {
    enum class Mouse : std::uint8_t {
        None,     // no supported mouse with a battery (or not the chosen one)
        Refused,  // present, but opening it was refused (permission)
        Present,
    };
    Mouse mouse = Mouse::None;
    std::string name;                        // the mouse's label ("Name", "Name (2)")
    std::optional<DeviceSelector> selector;  // its ids, for starting the window on it
    std::optional<BatteryCharge> charge;     // the last good reading
    std::optional<ClockTime> read_at;
    bool asleep = false;
    bool operator==(const BatteryView&) const = default;
};

// The tooltip's title and the menu's first line:
// "Razer Viper V2 Pro (Wireless): 78 %", "...: 78 % (charging)",
// "...: 78 % (asleep, read at 14:05)", "Vexil: no wireless mouse found",
// or the permission hint's lines joined by spaces.
[[nodiscard]] std::string battery_line(const BatteryView& view);

// The item's status: Passive without a mouse, NeedsAttention when the
// shown level is below warn and not charging, else Active.
enum class TrayStatus : std::uint8_t { Active, NeedsAttention, Passive };
[[nodiscard]] TrayStatus tray_status(const BatteryView& view, WarningThresholds thresholds);

// A notification; a later one replaces the earlier on screen.
struct BatteryNotice {
    BatteryAlert alert = BatteryAlert::Low;
    std::string title;  // "Mouse battery low", "Mouse battery critically low"
    std::string body;   // "Razer Viper V2 Pro (Wireless): 12 %"
    bool operator==(const BatteryNotice&) const = default;
};
[[nodiscard]] BatteryNotice battery_notice(BatteryAlert alert, const BatteryView& view);

// Watches one mouse through the library. Each read() refreshes the list
// and opens the mouse when none is open (the selector's model, or without
// one the first listed mouse whose model has a battery), reads level and
// charging, and applies the rules. A refused open or a missing mouse is
// not "asleep": the view says which. A mouse that disappears is closed and
// looked for again at the next read.
class BatteryWatch {
public:
    // Each look for the mouse reads the models file first when it changed
    // (see AddedModelsFile); an empty path reads none.
    BatteryWatch(HidContext& hid, std::optional<DeviceSelector> selector, WarningThresholds thresholds,
                 std::filesystem::path models_file = {});

    [[nodiscard]] const std::optional<DeviceSelector>& selector() const noexcept { return selector_; }
    [[nodiscard]] WarningThresholds thresholds() const noexcept { return thresholds_; }

    struct Update {
        BatteryView view;
        std::optional<BatteryNotice> notice;
    };
    Update read(ClockTime now, ReadingKind kind = ReadingKind::Scheduled);

    [[nodiscard]] const BatteryView& view() const noexcept { return view_; }
    // Until the next scheduled read: the rules' interval with a mouse,
    // AWAKE_INTERVAL without one.
    [[nodiscard]] std::chrono::seconds interval() const noexcept;

private:
    // Refreshes the list and opens the mouse to watch, or says in the view
    // why there is none.
    void open();

    HidContext* hid_;
    AddedModelsFile added_models_;
    std::optional<DeviceSelector> selector_;
    WarningThresholds thresholds_;
    std::optional<Device> device_;
    std::string device_unit_;
    BatteryRules rules_;
    BatteryView view_;
};

}  // namespace vexil::session

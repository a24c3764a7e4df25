// vexil-session: what both programs do with a mouse, without any UI.
//
// One connection attempt, the connect-time snapshot and its read, and the
// writes a program can make (each one library command) with the snapshot
// patched after a success. The window and the `vexil` command both call
// these, so the two cannot disagree on what a setting sends.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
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

}  // namespace vexil::session

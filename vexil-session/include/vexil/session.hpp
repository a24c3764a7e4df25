// vexil-session: what both programs do with a mouse, without any UI.
//
// One connection attempt, the connect-time snapshot and its read, the
// writes a program can make (each one library command) with the snapshot
// patched after a success, the shared logging set-up and the build's
// version text. The window and the `vexil` command both call these, so the
// two cannot disagree on what a setting sends.
#pragma once

#include <spdlog/common.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>
#include <vexil/hid.hpp>

namespace vexil::session {

// ---------------------------------------------------------------------------
// Connecting and the snapshot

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
    std::optional<DpiStages> stages;
    std::optional<BatteryStatus> battery;
    std::optional<std::uint16_t> idle_seconds;

    bool operator==(const DeviceState&) const = default;
};

// Reads the settings in a fixed order (serial, firmware, DPI, polling rate,
// brightness, stages, battery, idle), at most ten exchanges, and writes
// nothing. A failed read leaves its value empty and the sequence goes on.
[[nodiscard]] DeviceState read_device_state(Device& device);

// Opens the selector's model, or without one the first supported model in
// catalogue order, from the list as it stands. Sends nothing.
[[nodiscard]] Result<Device> open_listed_device(const HidContext& hid,
                                                const std::optional<DeviceSelector>& selector);

// Refreshes the enumeration list, then open_listed_device.
[[nodiscard]] Result<Device> open_device(HidContext& hid, const std::optional<DeviceSelector>& selector);

struct Connection {
    Device device;
    DeviceState state;
};

// One connection attempt: open_device, then read_device_state.
[[nodiscard]] Result<Connection> connect(HidContext& hid, const std::optional<DeviceSelector>& selector);

// ---------------------------------------------------------------------------
// Changes

// How both programs show a firmware version: "v1.2".
[[nodiscard]] std::string firmware_text(FirmwareVersion firmware);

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

// Records in the snapshot a change the device accepted. Brightness is kept
// for the first zone only; an effect is not kept.
void patch_state(DeviceState& state, const DeviceSpec& spec, const Change& change);

// send_change, then patch_state on success.
[[nodiscard]] Result<void> apply_change(Device& device, DeviceState& state, const Change& change);

// ---------------------------------------------------------------------------
// Logging: a filter of target=level directives over spdlog.
//
// Filter syntax (comma-separated, white space around items ignored):
//   target=level   the level for target and its "::" sub-targets
//   target         every level for target (same as target=trace)
//   level          the level of every target no directive names
// The longest matching target wins; for the same target the later directive
// wins. Without a bare level, unnamed targets are off; an empty filter
// logs errors only. Level words: trace, debug, info, warn, error, off, in
// any case, plus the aliases warning, err, critical and none.

// The environment variables that replace the default filter and choose
// coloured output.
inline constexpr const char* LOG_FILTER_ENV = "VEXIL_LOG";
inline constexpr const char* LOG_STYLE_ENV = "VEXIL_LOG_STYLE";

// The logger names the programs and the library log under.
inline constexpr std::string_view GUI_LOG_TARGET = "vexil_gui";

struct LogDirective {
    std::string target;
    spdlog::level::level_enum level = spdlog::level::off;
    bool operator==(const LogDirective&) const = default;
};

struct LogFilter {
    std::vector<LogDirective> directives;               // in the order given
    std::optional<spdlog::level::level_enum> fallback;  // the bare level, if any
    std::vector<std::string> warnings;                  // one per skipped directive

    // The level that applies to target (an empty target: only the fallback).
    [[nodiscard]] spdlog::level::level_enum level_for(std::string_view target) const;
};

// Parses a filter; malformed directives are skipped with a warning each.
[[nodiscard]] LogFilter parse_log_filter(std::string_view text);

// Parses one level word; nullopt when it is not one.
[[nodiscard]] std::optional<spdlog::level::level_enum> parse_log_level(std::string_view word);

// "vexil_gui={0},vexil_hid={0}" with warn, info, debug or trace for 0, 1, 2, 3+.
[[nodiscard]] std::string default_log_filter(unsigned verbose);

// always / never / anything else (or unset) = automatic.
[[nodiscard]] spdlog::color_mode parse_log_style(std::optional<std::string_view> style);

// Registers the "vexil_gui" and "vexil_hid::transport" loggers and the
// default logger, all writing "[level target] message" to one shared stderr
// sink, with the levels filter gives them. Call once, before anything logs.
void install_loggers(const LogFilter& filter, spdlog::color_mode colors);

// The programs' start-up: the filter for this -v count unless VEXIL_LOG
// replaces it, the style VEXIL_LOG_STYLE asks for, the loggers installed,
// and each skipped directive's warning printed straight to stderr.
void set_up_logging(unsigned verbose);

// ---------------------------------------------------------------------------
// Process

// The build's version text: "<rev7> (<rev12>, built <RFC 3339 UTC time>)",
// 55 characters, fixed at build time.
[[nodiscard]] std::string_view version_text() noexcept;

// Reopens each of the standard descriptors 0-2 that is closed onto
// /dev/null, so no file or socket opened later can take its number and
// receive what is meant for stdin, stdout or stderr. Call first in main.
void protect_standard_streams() noexcept;

}  // namespace vexil::session

// The `vexil` command line: what each subcommand was asked to do.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>
#include <vexil/hid.hpp>
#include <vexil/program.hpp>
#include <vexil/session.hpp>

namespace vexil::cli {

// Usage errors of every kind leave with this status.
inline constexpr int USAGE_ERROR = program::USAGE_ERROR;

inline constexpr std::string_view DEFAULT_UDEV_RULES_DIR = "/etc/udev/rules.d";

struct ListCommand {
    bool json = false;
};

struct InfoCommand {
    std::optional<DeviceSelector> device;
    bool json = false;
};

// Lighting changes name their zone; it is looked up in the record of the
// mouse once it is open (the first zone when none is named).
struct BrightnessRequest {
    std::uint8_t brightness = 0;
    std::optional<std::string> zone;
};
struct EffectRequest {
    Effect effect;
    std::optional<std::string> zone;
};
using SetRequest =
    std::variant<session::SetDpi, session::SetDpiStages, session::SetPollingRate, BrightnessRequest,
                 EffectRequest, session::SetLowBatteryThreshold, session::SetIdleTime>;

struct SetCommand {
    std::optional<DeviceSelector> device;
    SetRequest request;
};

// `vexil probe`: reads what a device no record holds answers and shows the
// record it supports. `like` is a catalogue record, resolved while parsing.
struct ProbeCommand {
    DeviceSelector device;
    std::optional<std::string> name;
    const DeviceSpec* like = nullptr;
    std::optional<std::uint16_t> max_dpi;
    bool save = false;
    bool json = false;
};

// `vexil forget`: removes an added model from the models file.
struct ForgetCommand {
    DeviceSelector device;
};

struct UdevRuleCommand {};

// Where install and uninstall act, and whether udevadm runs afterwards.
struct UdevTarget {
    std::filesystem::path dir{DEFAULT_UDEV_RULES_DIR};
    bool reload = true;
};

struct UdevInstallCommand {
    UdevTarget target;
};

struct UdevUninstallCommand {
    UdevTarget target;
};

using Command = std::variant<ListCommand, InfoCommand, SetCommand, ProbeCommand, ForgetCommand,
                             UdevRuleCommand, UdevInstallCommand, UdevUninstallCommand>;

struct CommandLine {
    unsigned verbose = 0;
    Command command;
};

// Parses the arguments after the program name. When the program ends here
// (help, version, usage error) the result is its exit status, after CLI11
// has written what belongs to it to `out` or `err`.
[[nodiscard]] std::expected<CommandLine, int> parse_command_line(const std::vector<std::string>& args,
                                                                 std::string_view version, std::ostream& out,
                                                                 std::ostream& err);

}  // namespace vexil::cli

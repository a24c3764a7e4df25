// `vexil list`: the catalogued HID interfaces present and whether they open.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <vector>
#include <vexil/hid.hpp>

#include "command_line.hpp"

namespace vexil::cli {

struct ListedInterface {
    const DeviceSpec* spec = nullptr;
    HidDeviceEntry entry;
    std::optional<DeviceError> access_error;  // nullopt: the user can open it
};

// Every listed interface of a catalogued model, in enumeration order, each
// node once; each is opened and closed to check access, nothing is sent.
[[nodiscard]] std::vector<ListedInterface> list_interfaces(const HidContext& hid);

// "ok", "permission denied", or the error's message.
[[nodiscard]] std::string access_text(const ListedInterface& listed);

// Aligned columns with a header, or the no-mouse line when empty.
[[nodiscard]] std::string list_text(std::span<const ListedInterface> interfaces);
// {"devices":[{...}]}, keys as documented in vexil(1).
[[nodiscard]] std::string list_json(std::span<const ListedInterface> interfaces);

// The local rule file `udev install` writes and the packaged one.
struct RuleFiles {
    std::filesystem::path local;
    std::filesystem::path packaged;
};

// Runs the command; the exit status. When both rule files exist, a
// warning on `err` says that the local one shadows the packaged one; a
// system without udev has no rule files to check.
[[nodiscard]] int run_list(const ListCommand& command, const std::optional<RuleFiles>& rules,
                           std::ostream& out, std::ostream& err);

}  // namespace vexil::cli

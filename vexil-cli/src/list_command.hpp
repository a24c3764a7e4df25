// `vexil list`: the supported mice present and whether they open.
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

struct ListedMouse {
    const DeviceSpec* spec = nullptr;
    HidDeviceEntry entry;
    std::optional<DeviceError> access_error;  // nullopt: the user can open it
};

// Each supported mouse present once, as the session lists it; the entry
// that connecting would open is opened and closed to check access, and
// nothing is sent.
[[nodiscard]] std::vector<ListedMouse> list_mice_with_access(const HidContext& hid);

// The supported mice present, and the Razer devices Vexil does not know.
struct Listing {
    std::vector<ListedMouse> mice;
    std::vector<UnknownDevice> unknown;
};

// "ok", "permission denied", or the error's message.
[[nodiscard]] std::string access_text(const ListedMouse& listed);

// Aligned columns with a header, or the no-mouse line when there are no
// mice; then, when there are any, the unknown devices under their heading,
// each with the command that adds it.
[[nodiscard]] std::string list_text(const Listing& listing);
// {"devices":[{...}],"unknown":[{...}]}, keys as documented in vexil(1).
[[nodiscard]] std::string list_json(const Listing& listing);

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

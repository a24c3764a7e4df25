#include "list_command.hpp"

#include <fmt/format.h>
#include <fmt/ostream.h>

#include <set>

#include "output.hpp"
#include "output_format.hpp"
#include "rule_shadow.hpp"

namespace vexil::cli {
namespace {

std::string id_text(const HidDeviceEntry& entry) { return vid_pid_text(entry.vendor_id, entry.product_id); }

// Opens the entry's node (by path, or by ids and serial when it has none,
// as the transport does) and closes it again as the transport goes out of
// scope; nothing is sent.
std::optional<DeviceError> access_error(const HidDeviceEntry& entry) {
    Result<Transport> opened = Transport::open_entry(entry);
    if (!opened) return std::move(opened.error());
    return std::nullopt;
}

}  // namespace

std::vector<ListedInterface> list_interfaces(const HidContext& hid) {
    std::vector<ListedInterface> listed;
    for (session::SupportedInterface& supported : session::list_supported_interfaces(hid)) {
        std::optional<DeviceError> access = access_error(supported.entry);
        listed.push_back({supported.spec, std::move(supported.entry), std::move(access)});
    }
    return listed;
}

std::string access_text(const ListedInterface& listed) {
    if (!listed.access_error) return "ok";
    if (listed.access_error->kind() == ErrorKind::PermissionDenied) return "permission denied";
    return listed.access_error->message();
}

std::string list_text(std::span<const ListedInterface> interfaces) {
    if (interfaces.empty()) return "No supported mouse found.\n";
    std::vector<TextRow> rows{{"Model", "VID:PID", "Interface", "Path", "Access"}};
    for (const ListedInterface& listed : interfaces) {
        rows.push_back({std::string{listed.spec->name}, id_text(listed.entry),
                        std::to_string(listed.entry.interface_number), listed.entry.path,
                        access_text(listed)});
    }
    return aligned_columns(rows);
}

std::string list_json(std::span<const ListedInterface> interfaces) {
    Json devices = Json::array();
    for (const ListedInterface& listed : interfaces) {
        devices.push_back({{"model", listed.spec->name},
                           {"vendor_id", listed.entry.vendor_id},
                           {"product_id", listed.entry.product_id},
                           {"id", id_text(listed.entry)},
                           {"interface", listed.entry.interface_number},
                           {"path", listed.entry.path},
                           {"accessible", !listed.access_error},
                           {"access", access_text(listed)}});
    }
    return json_line({{"devices", std::move(devices)}});
}

int run_list(const ListCommand& command, const std::optional<RuleFiles>& rules, std::ostream& out,
             std::ostream& err) {
    Result<HidContext> hid = HidContext::create();
    if (!hid) return report_failure(err, hid.error());
    hid->refresh_device_list();
    const std::vector<ListedInterface> interfaces = list_interfaces(*hid);
    fmt::print(out, "{}", command.json ? list_json(interfaces) : list_text(interfaces));
    if (!rules) return 0;
    if (auto warning = shadow_warning(rules->local, rules->packaged, "vexil udev uninstall")) {
        fmt::print(err, "{}\n", *warning);
    }
    return 0;
}

}  // namespace vexil::cli

#include "list_command.hpp"

#include <fmt/format.h>
#include <fmt/ostream.h>

#include <set>

#include "device_access.hpp"
#include "json.hpp"
#include "report.hpp"
#include "text_table.hpp"

namespace vexil::cli {
namespace {

std::string id_text(const HidDeviceEntry& entry) { return vid_pid_text(entry.vendor_id, entry.product_id); }

}  // namespace

std::vector<ListedInterface> list_interfaces(const HidContext& hid) {
    std::vector<ListedInterface> listed;
    // hidapi lists a node once per top-level usage; it is one interface.
    std::set<std::string> seen_paths;
    for (const HidDeviceEntry& entry : hid.devices()) {
        const DeviceSpec* spec = find_device_spec(entry.vendor_id, entry.product_id);
        if (spec == nullptr || (!entry.path.empty() && !seen_paths.insert(entry.path).second)) continue;
        Result<void> access = check_access(entry);
        listed.push_back({spec, entry, access ? std::nullopt : std::optional{access.error()}});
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
    std::vector<std::string> devices;
    for (const ListedInterface& listed : interfaces) {
        devices.push_back(JsonObject{}
                              .add("model", listed.spec->name)
                              .add("vendor_id", listed.entry.vendor_id)
                              .add("product_id", listed.entry.product_id)
                              .add("id", id_text(listed.entry))
                              .add("interface", listed.entry.interface_number)
                              .add("path", listed.entry.path)
                              .add("accessible", !listed.access_error)
                              .add("access", access_text(listed))
                              .str());
    }
    return JsonObject{}.add_json("devices", json_array(devices)).str() + "\n";
}

int run_list(const ListCommand& command, std::ostream& out, std::ostream& err) {
    Result<HidContext> hid = HidContext::create();
    if (!hid) return report_failure(err, hid.error());
    hid->refresh_device_list();
    const std::vector<ListedInterface> interfaces = list_interfaces(*hid);
    fmt::print(out, "{}", command.json ? list_json(interfaces) : list_text(interfaces));
    return 0;
}

}  // namespace vexil::cli

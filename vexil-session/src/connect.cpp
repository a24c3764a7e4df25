// Choosing, opening and reading a mouse: one connection attempt.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "vexil/session.hpp"

namespace vexil::session {
namespace {

bool is_model(const HidDeviceEntry& entry, const DeviceSelector& model) {
    return entry.vendor_id == model.vendor_id && entry.product_id == model.product_id;
}

// The unit of the model listed at `path`, opened; nullopt when none is.
std::optional<Result<Device>> open_unit(const HidContext& hid, const DeviceSelector& model,
                                        std::string_view path) {
    for (PresentMouse& mouse : list_present_mice(hid)) {
        if (mouse.entry.path == path && is_model(mouse.entry, model)) {
            Result<Transport> transport = Transport::open_entry(mouse.entry);
            if (!transport) return std::unexpected(std::move(transport.error()));
            return Device(*mouse.spec, std::move(*transport));
        }
    }
    return std::nullopt;
}

}  // namespace

Result<Device> open_device(HidContext& hid, const std::optional<DeviceSelector>& selector,
                           std::string_view path) {
    hid.refresh_device_list();
    if (selector && !path.empty()) {
        if (auto unit = open_unit(hid, *selector, path)) return std::move(*unit);
    }
    return selector ? open_device_by_id(hid, selector->vendor_id, selector->product_id)
                    : open_first_supported(hid);
}

Result<Connection> connect(HidContext& hid, const std::optional<DeviceSelector>& selector,
                           std::string_view path) {
    Result<Device> device = open_device(hid, selector, path);
    if (!device) {
        return std::unexpected(std::move(device.error()));
    }
    DeviceState state = read_device_state(*device);
    return Connection{std::move(*device), std::move(state)};
}

std::vector<SupportedInterface> list_supported_interfaces(const HidContext& hid) {
    std::vector<SupportedInterface> listed;
    std::set<std::string> seen_paths;
    for (const HidDeviceEntry& entry : hid.devices()) {
        const DeviceSpec* spec = find_device_spec(entry.vendor_id, entry.product_id);
        if (spec == nullptr || (!entry.path.empty() && !seen_paths.insert(entry.path).second)) continue;
        listed.push_back({spec, entry});
    }
    return listed;
}

std::vector<PresentMouse> list_present_mice(const HidContext& hid) {
    std::vector<PresentMouse> mice;
    std::map<const DeviceSpec*, int> units;
    for (SupportedInterface& listed : list_supported_interfaces(hid)) {
        // A mouse is the interface its record names, as opening it picks.
        if (listed.entry.interface_number != listed.spec->interface) continue;
        const int unit = ++units[listed.spec];
        std::string label(listed.spec->name);
        if (unit > 1) label += " (" + std::to_string(unit) + ")";
        mice.push_back({listed.spec, std::move(listed.entry), std::move(label)});
    }
    return mice;
}

}  // namespace vexil::session

// Choosing, opening and reading a mouse: one connection attempt.
#include <algorithm>
#include <map>
#include <string>
#include <utility>

#include "vexil/session.hpp"

namespace vexil::session {
namespace {

// Both ids must match; two units of one model are told apart by path, not here.
bool is_model(const HidDeviceEntry& entry, const DeviceSelector& model) {
    return entry.vendor_id == model.vendor_id && entry.product_id == model.product_id;
}

// The listed mouse of the model whose unit `path` names, opened; nullopt
// when none is listed.
std::optional<Result<Device>> open_unit(const HidContext& hid, const DeviceSelector& model,
                                        std::string_view path) {
    // Both paths go through unit_path before they are compared, so they need to name the same
    // unit, not be equal strings.
    const std::string unit = unit_path(path);
    for (const MouseEntry& mouse : list_mice(hid)) {
        if (is_model(mouse.entry, model) && unit_path(mouse.entry.path) == unit) return open_mouse(mouse);
    }
    return std::nullopt;
}

}  // namespace

Result<Device> open_device(HidContext& hid, const std::optional<DeviceSelector>& selector,
                           std::string_view path) {
    hid.refresh_device_list();
    // A path counts only together with a selector. If the unit is no longer listed, the search
    // falls back to the model's ids; if it is listed but fails to open, that error is returned and
    // no other unit is tried.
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
    // Failed reads leave values empty rather than failing the connection.
    DeviceState state = read_device_state(*device);
    return Connection{std::move(*device), std::move(state)};
}

std::vector<PresentMouse> list_present_mice(const HidContext& hid) {
    std::vector<PresentMouse> mice;
    // Counts units per model. A new key starts at 0, so three mice of model X become "X", "X (2)"
    // and "X (3)", in listing order.
    std::map<const DeviceSpec*, int> units;
    for (MouseEntry& listed : list_mice(hid)) {
        const int unit = ++units[listed.spec];
        std::string label(listed.spec->name);
        if (unit > 1) label += " (" + std::to_string(unit) + ")";
        mice.push_back({std::move(listed), std::move(label)});
    }
    return mice;
}

}  // namespace vexil::session

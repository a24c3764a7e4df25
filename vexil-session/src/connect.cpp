// Choosing, opening and reading a mouse: one connection attempt.
#include <utility>

#include "vexil/session.hpp"

namespace vexil::session {

Result<Device> open_device(HidContext& hid, const std::optional<DeviceSelector>& selector) {
    hid.refresh_device_list();
    return selector ? open_device_by_id(hid, selector->vendor_id, selector->product_id)
                    : open_first_supported(hid);
}

Result<Connection> connect(HidContext& hid, const std::optional<DeviceSelector>& selector) {
    Result<Device> device = open_device(hid, selector);
    if (!device) {
        return std::unexpected(std::move(device.error()));
    }
    DeviceState state = read_device_state(*device);
    return Connection{std::move(*device), std::move(state)};
}

}  // namespace vexil::session

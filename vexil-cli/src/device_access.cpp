/*
 * Access is tested by a real open: a handle is closed again before success is returned, so the
 * caller has nothing to release.
 */
#include "device_access.hpp"

#include <hidapi.h>

#include "utf8.hpp"

namespace vexil::cli {

Result<void> check_access(const HidDeviceEntry& entry) {
    hid_device* handle = entry.path.empty()
                             ? hid_open(entry.vendor_id, entry.product_id,
                                        entry.serial_number ? entry.serial_number->c_str() : nullptr)
                             : hid_open_path(entry.path.c_str());
    // With no handle to ask, hid_error(nullptr) gives the text of the failed open.
    if (handle == nullptr) return std::unexpected(classify_hid_error(utf8::from_wide(hid_error(nullptr))));
    hid_close(handle);
    return {};
}

}  // namespace vexil::cli

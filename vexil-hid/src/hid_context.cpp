// The initialised hidapi library, shared by every HidContext, and its
// enumeration list.
#include <hidapi/hidapi.h>

#include <atomic>
#include <string>
#include <utility>

#include "hid_error.hpp"
#include "utf8.hpp"
#include "vexil/hid.hpp"

namespace vexil {
namespace {

// hidapi is initialised once per process, not per caller: hid_exit under a
// context that is still alive would close the library beneath it (and on
// Windows unload the system HID library). So every context that owns the
// library is counted here, and the last one to go calls hid_exit. This is
// the library's one piece of process-wide state, as hidapi's own is.
std::atomic<int> library_owners{0};

void release_library() noexcept {
    if (library_owners.fetch_sub(1, std::memory_order_acq_rel) == 1) hid_exit();
}

}  // namespace

Result<HidContext> HidContext::create() {
    // hid_init is idempotent: calling it while another context holds the
    // library changes nothing.
    if (hid_init() != 0) return std::unexpected(last_hid_error(nullptr));
    library_owners.fetch_add(1, std::memory_order_acq_rel);
    HidContext context;
    context.owns_library_ = true;
    return context;
}

HidContext::HidContext(HidContext&& other) noexcept
    : owns_library_(std::exchange(other.owns_library_, false)), devices_(std::move(other.devices_)) {}

HidContext& HidContext::operator=(HidContext&& other) noexcept {
    if (this != &other) {
        if (owns_library_) release_library();
        owns_library_ = std::exchange(other.owns_library_, false);
        devices_ = std::move(other.devices_);
    }
    return *this;
}

HidContext::~HidContext() {
    if (owns_library_) release_library();
}

void HidContext::refresh_device_list() {
    devices_.clear();
    hid_device_info* const list = hid_enumerate(0, 0);
    for (const hid_device_info* info = list; info != nullptr; info = info->next) {
        HidDeviceEntry entry;
        entry.vendor_id = info->vendor_id;
        entry.product_id = info->product_id;
        entry.interface_number = info->interface_number;
        entry.usage_page = info->usage_page;
        entry.usage = info->usage;
        if (info->path != nullptr) entry.path = info->path;
        if (info->serial_number != nullptr) entry.serial_number = std::wstring(info->serial_number);
        entry.product = utf8::from_wide(info->product_string);
        devices_.push_back(std::move(entry));
    }
    hid_free_enumeration(list);
}

}  // namespace vexil

// Choosing the collection to open among an interface's enumerated entries.
#include "collection.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <string>

namespace vexil {
namespace {

constexpr std::uint16_t GENERIC_DESKTOP_PAGE = 0x0001;
constexpr std::uint16_t MOUSE_USAGE = 0x0002;

int interface_of(const HidDeviceEntry& entry) noexcept { return std::max(entry.interface_number, 0); }

bool is_mouse_collection(const HidDeviceEntry& entry) noexcept {
    return entry.usage_page == GENERIC_DESKTOP_PAGE && entry.usage == MOUSE_USAGE;
}

}  // namespace

const HidDeviceEntry* choose_collection(std::span<const HidDeviceEntry> devices, std::uint16_t vendor_id,
                                        std::uint16_t product_id, int interface) {
    const auto has_ids = [&](const HidDeviceEntry& e) {
        return e.vendor_id == vendor_id && e.product_id == product_id;
    };
    if (interface < 0) {
        const auto first = std::ranges::find_if(devices, has_ids);
        if (first == devices.end()) return nullptr;
        interface = interface_of(*first);
    }
    const HidDeviceEntry* first = nullptr;
    const HidDeviceEntry* mouse = nullptr;
    int collections = 0;
    for (const HidDeviceEntry& entry : devices) {
        if (!has_ids(entry) || interface_of(entry) != interface) continue;
        ++collections;
        if (first == nullptr) first = &entry;
        if (mouse == nullptr && is_mouse_collection(entry)) mouse = &entry;
    }
    const HidDeviceEntry* chosen = mouse != nullptr ? mouse : first;
    if (collections > 1) {
        if (const auto log = spdlog::get(std::string(TRANSPORT_LOG_TARGET))) {
            log->debug(
                "{:04x}:{:04x} interface {} lists {} collections; using usage page {:04x} usage {:04x}{}",
                vendor_id, product_id, interface, collections, chosen->usage_page, chosen->usage,
                mouse != nullptr ? "" : " (no mouse collection: the first listed)");
        }
    }
    return chosen;
}

}  // namespace vexil

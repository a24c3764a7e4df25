// Choosing and opening a supported mouse from the cached enumeration list.
#include <algorithm>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "collection.hpp"
#include "vexil/hid.hpp"

namespace vexil {
namespace {

// The set an added record lives in, for whatever views the record to keep
// alive; null for a built-in row.
std::shared_ptr<const AddedModels> owner_of(const HidContext& api, const DeviceSpec& spec) {
    return is_added_model(spec) ? api.added_models() : nullptr;
}

// Opens the record's interface (its mouse collection where it lists several).
Result<Device> open_record(const HidContext& api, const DeviceSpec& spec) {
    Result<Transport> transport = Transport::open(api, spec.vendor_id, spec.product_id, spec.interface);
    if (!transport) {
        return std::unexpected(std::move(transport.error()));
    }
    return Device(spec, std::move(*transport), owner_of(api, spec));
}

// Whether any interface of the record's identity is listed.
bool is_listed(const HidContext& api, const DeviceSpec& spec) {
    return std::ranges::any_of(api.devices(), [&](const HidDeviceEntry& entry) {
        return entry.vendor_id == spec.vendor_id && entry.product_id == spec.product_id;
    });
}

}  // namespace

std::vector<MouseEntry> list_mice(const HidContext& api) {
    std::vector<MouseEntry> mice;
    for (const UnitChoice& unit : choose_units(api.devices())) {
        const HidDeviceEntry& entry = *unit.entry;
        const DeviceSpec* spec = find_model(api, entry.vendor_id, entry.product_id);
        if (spec == nullptr ||
            !is_unit_of(api.devices(), unit, spec->vendor_id, spec->product_id, spec->interface))
            continue;
        mice.push_back({spec, entry, unit.collections, owner_of(api, *spec)});
    }
    return mice;
}

std::vector<UnknownDevice> list_unknown_devices(const HidContext& api) {
    std::vector<UnknownDevice> unknown;
    for (const UnitChoice& unit : choose_units(api.devices())) {
        const HidDeviceEntry& entry = *unit.entry;
        if (entry.vendor_id != RAZER_VENDOR_ID || !is_mouse_collection(entry) ||
            find_model(api, entry.vendor_id, entry.product_id) != nullptr)
            continue;
        UnknownDevice device{entry.vendor_id, entry.product_id, entry.product, entry.serial_number};
        const auto same_device = [&](const UnknownDevice& listed) {
            return listed.product_id == device.product_id && listed.serial_number == device.serial_number;
        };
        if (std::ranges::none_of(unknown, same_device)) unknown.push_back(std::move(device));
    }
    return unknown;
}

Result<Device> open_mouse(const MouseEntry& mouse) {
    log_collection_choice(mouse.entry, mouse.collections);
    Result<Transport> transport = Transport::open_entry(mouse.entry);
    if (!transport) return std::unexpected(std::move(transport.error()));
    return Device(*mouse.spec, std::move(*transport), mouse.added);
}

Result<Device> open_device_by_id(const HidContext& api, std::uint16_t vendor_id, std::uint16_t product_id) {
    const DeviceSpec* spec = find_model(api, vendor_id, product_id);
    if (spec == nullptr) {
        return std::unexpected(DeviceError::unsupported_device(vendor_id, product_id));
    }
    return open_record(api, *spec);
}

// The walk follows all_models, so the enumeration order never decides
// between two models. A failure does not end it: a later model may open, and
// when none does, the failure of the latest one tried is the answer. A
// NotFound (a model listed only on another interface) says less than any
// other failure, so it never replaces one: a PermissionDenied must still
// reach the user with its hint.
Result<Device> open_first_supported(const HidContext& api) {
    std::optional<DeviceError> latest_failure;
    for (const DeviceSpec* spec : all_models(api)) {
        if (!is_listed(api, *spec)) {
            continue;
        }
        Result<Device> device = open_record(api, *spec);
        if (device) {
            return device;
        }
        if (!latest_failure || device.error().kind() != ErrorKind::NotFound ||
            latest_failure->kind() == ErrorKind::NotFound) {
            latest_failure = std::move(device.error());
        }
    }
    if (latest_failure) {
        return std::unexpected(std::move(*latest_failure));
    }
    return std::unexpected(DeviceError::not_found(RAZER_VENDOR_ID, 0x0000));
}

}  // namespace vexil

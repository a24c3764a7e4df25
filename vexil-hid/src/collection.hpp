// Which enumerated entries are one mouse, and which of them to open.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "vexil/hid.hpp"

namespace vexil {

// One unit among the enumerated entries: the entry to open, and how many
// collections the unit lists (more than one only where the platform lists
// each top-level collection as an entry, as Windows does).
struct UnitChoice {
    const HidDeviceEntry* entry = nullptr;
    int collections = 0;
};

// Each unit once, in the order of its first entry. Entries are one unit
// when their paths are equal once the collection part is removed (see
// unit_path); entries without a path are one unit per ids, interface and
// serial number. Among a unit's entries the first with usage page 0x0001
// and usage 0x0002 wins, else the first listed: the feature reports go
// through the mouse collection. hidraw lists an interface's collections
// with one path, so there the choice never changes the node opened.
[[nodiscard]] std::vector<UnitChoice> choose_units(std::span<const HidDeviceEntry> devices);

// Whether the entry is a mouse collection: usage page 0x0001, usage 0x0002.
[[nodiscard]] bool is_mouse_collection(const HidDeviceEntry& entry) noexcept;

// An entry's interface, with -1 (a device that is not composite, such as a
// Bluetooth mouse) counted as interface 0.
[[nodiscard]] int interface_of(const HidDeviceEntry& entry) noexcept;

// Whether a unit is one of a record's: its chosen entry has these ids and
// is on `interface` (for a negative one, the interface of the first entry
// listed with these ids).
[[nodiscard]] bool is_unit_of(std::span<const HidDeviceEntry> devices, const UnitChoice& unit,
                              std::uint16_t vendor_id, std::uint16_t product_id, int interface);

// Logs, at debug level, which collection a unit of several opens.
void log_collection_choice(const HidDeviceEntry& chosen, int collections);

}  // namespace vexil

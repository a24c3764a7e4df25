// Which enumerated entry stands for a record's interface.
#pragma once

#include <cstdint>
#include <span>

#include "vexil/hid.hpp"

namespace vexil {

// The entry to open for these ids on `interface` (for a negative one, the
// interface of the first entry listed with these ids), or nullptr when
// none is listed. An entry without an interface number (-1: a device that
// is not composite, such as a Bluetooth mouse) counts as interface 0.
// Windows lists each top-level collection of an interface as an entry of
// its own, and the feature reports go through the mouse collection: among
// the interface's entries the first with usage page 0x0001 and usage 0x0002
// wins, else the first listed. hidraw lists an interface's collections with
// one path, so there the choice never changes the node opened.
[[nodiscard]] const HidDeviceEntry* choose_collection(std::span<const HidDeviceEntry> devices,
                                                      std::uint16_t vendor_id, std::uint16_t product_id,
                                                      int interface);

}  // namespace vexil

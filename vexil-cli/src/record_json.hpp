// A model record as JSON: one object per record, the form a file of added
// models holds and a probe prints.
#pragma once

#include <vexil/hid.hpp>

#include "output_format.hpp"

namespace vexil::cli {

// {"name", "id", "interface", "firmware_transaction_id",
// "serial_transaction_id", then "dpi", "polling", "idle", "battery",
// "lighting" for the groups it has}. Transaction ids are numbers 0..255;
// zones and effects go by name.
[[nodiscard]] Json record_json(const ModelRecord& record);

}  // namespace vexil::cli

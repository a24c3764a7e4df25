// The classified error of hidapi's latest failure.
#pragma once

#include <hidapi/hidapi.h>

#include "utf8.hpp"
#include "vexil/hid.hpp"

namespace vexil {

// The classified error of the latest failed hidapi call on `handle` (NULL:
// of a call without a device, such as hid_init or an open). hidapi
// describes failures in wchar_t; our messages are UTF-8.
inline DeviceError last_hid_error(hid_device* handle) {
    return classify_hid_error(utf8::from_wide(hid_error(handle)));
}

}  // namespace vexil

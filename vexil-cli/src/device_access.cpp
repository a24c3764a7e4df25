#include "device_access.hpp"

#include <hidapi.h>

#include <cwchar>
#include <string>

namespace vexil::cli {
namespace {

// hidapi's error texts are wide; wchar_t holds UTF-32 on Linux.
std::string to_utf8(const wchar_t* text) {
    std::string out;
    for (; text != nullptr && *text != 0; ++text) {
        auto code_point = static_cast<char32_t>(*text);
        if (code_point > 0x10ffff || (code_point >= 0xd800 && code_point <= 0xdfff)) code_point = 0xfffd;
        if (code_point < 0x80) {
            out += static_cast<char>(code_point);
            continue;
        }
        const int continuation_bytes = code_point < 0x800 ? 1 : code_point < 0x10000 ? 2 : 3;
        constexpr char32_t LEAD_MARKS[] = {0, 0xc0, 0xe0, 0xf0};
        out += static_cast<char>(LEAD_MARKS[continuation_bytes] | code_point >> (6 * continuation_bytes));
        for (int shift = 6 * (continuation_bytes - 1); shift >= 0; shift -= 6) {
            out += static_cast<char>(0x80U | ((code_point >> shift) & 0x3fU));
        }
    }
    return out;
}

}  // namespace

Result<void> check_access(const HidDeviceEntry& entry) {
    hid_device* handle = entry.path.empty()
                             ? hid_open(entry.vendor_id, entry.product_id,
                                        entry.serial_number ? entry.serial_number->c_str() : nullptr)
                             : hid_open_path(entry.path.c_str());
    if (handle == nullptr) return std::unexpected(classify_hid_error(to_utf8(hid_error(nullptr))));
    hid_close(handle);
    return {};
}

}  // namespace vexil::cli

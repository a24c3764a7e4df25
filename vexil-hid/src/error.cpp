// DeviceError: named constructors, the message table and the classifier
// that turns hidapi's failure texts into kinds.
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "platform_texts.hpp"
#include "vexil/hid.hpp"

namespace vexil {
namespace {

using Render = std::string (*)(const DeviceError&);

struct MessageRow {
    ErrorKind kind;
    Render render;
};

// One row per kind, in the order of ErrorKind. The static_asserts below keep
// the table and the enum in step: the count comes from the enum itself, so a
// kind added, removed or moved without its row fails to compile.
constexpr std::array MESSAGES{
    MessageRow{ErrorKind::Hid,
               [](const DeviceError& e) { return fmt::format("HID I/O error: {}", e.hid_description()); }},
    MessageRow{ErrorKind::PermissionDenied,
               [](const DeviceError&) { return std::string(permission_denied_text()); }},
    MessageRow{ErrorKind::Disconnected,
               [](const DeviceError&) { return std::string("Razer device disconnected"); }},
    MessageRow{ErrorKind::NotFound,
               [](const DeviceError& e) {
                   return fmt::format("no Razer device with VID:PID {:04x}:{:04x} found on this system",
                                      e.vendor_id(), e.product_id());
               }},
    MessageRow{ErrorKind::UnsupportedDevice,
               [](const DeviceError& e) {
                   return fmt::format("device {:04x}:{:04x} is not yet supported by vexil-hid", e.vendor_id(),
                                      e.product_id());
               }},
    MessageRow{ErrorKind::ShortRead,
               [](const DeviceError& e) {
                   return fmt::format("short HID read: got {} bytes, expected {}", e.got(), e.expected());
               }},
    MessageRow{ErrorKind::ResponseMismatch,
               [](const DeviceError&) {
                   return std::string("response did not match request (class/cmd/seq mismatch)");
               }},
    MessageRow{ErrorKind::CommandFailed,
               [](const DeviceError&) { return std::string("device reported the command failed"); }},
    MessageRow{ErrorKind::CommandTimeout,
               [](const DeviceError&) { return std::string("device timed out responding to command"); }},
    MessageRow{ErrorKind::NotSupported,
               [](const DeviceError&) { return std::string("device reports the command is not supported"); }},
    MessageRow{ErrorKind::UnknownStatus,
               [](const DeviceError& e) {
                   return fmt::format("device returned unknown status byte 0x{:02x}", e.status());
               }},
    MessageRow{ErrorKind::InvalidArgument,
               [](const DeviceError& e) { return fmt::format("invalid argument: {}", e.reason()); }},
};

static_assert(MESSAGES.size() == ERROR_KIND_COUNT, "one message row per ErrorKind");
static_assert(
    [] {
        for (std::size_t i = 0; i < MESSAGES.size(); ++i) {
            if (static_cast<std::size_t>(MESSAGES[i].kind) != i) return false;
        }
        return true;
    }(),
    "message rows must follow the order of ErrorKind");

struct ClassifyRule {
    std::string_view needle;
    ErrorKind kind;
};

// Tested in this order against the lowered description; the first hit wins,
// so a text naming both a permission and a missing device is a permission
// problem.
//
// On Windows hidapi writes "<call>: (0x<code>) <the system's text>". A
// refused open is access denied (5), or a sharing violation (32) when another
// program opened the mouse for itself alone: both get the advice for a
// refused open. The code in parentheses reads the same in every language
// Windows speaks; the English texts come from other callers too.
constexpr std::array CLASSIFY_RULES{
    ClassifyRule{"permission", ErrorKind::PermissionDenied},
    ClassifyRule{"eacces", ErrorKind::PermissionDenied},
    ClassifyRule{"access is denied", ErrorKind::PermissionDenied},
    ClassifyRule{"(0x00000005)", ErrorKind::PermissionDenied},
    ClassifyRule{"being used by another process", ErrorKind::PermissionDenied},
    ClassifyRule{"(0x00000020)", ErrorKind::PermissionDenied},
    ClassifyRule{"no such device", ErrorKind::Disconnected},
    ClassifyRule{"disconnect", ErrorKind::Disconnected},
    ClassifyRule{"not connected", ErrorKind::Disconnected},
    ClassifyRule{"enoent", ErrorKind::Disconnected},
};

}  // namespace

DeviceError DeviceError::hid(std::string description) {
    DeviceError e(ErrorKind::Hid);
    e.text_ = std::move(description);
    return e;
}

DeviceError DeviceError::permission_denied() { return DeviceError(ErrorKind::PermissionDenied); }

DeviceError DeviceError::disconnected() { return DeviceError(ErrorKind::Disconnected); }

DeviceError DeviceError::not_found(std::uint16_t vendor_id, std::uint16_t product_id) {
    DeviceError e(ErrorKind::NotFound);
    e.first_ = vendor_id;
    e.second_ = product_id;
    return e;
}

DeviceError DeviceError::unsupported_device(std::uint16_t vendor_id, std::uint16_t product_id) {
    DeviceError e(ErrorKind::UnsupportedDevice);
    e.first_ = vendor_id;
    e.second_ = product_id;
    return e;
}

DeviceError DeviceError::short_read(std::size_t got, std::size_t expected) {
    DeviceError e(ErrorKind::ShortRead);
    e.got_ = got;
    e.expected_ = expected;
    return e;
}

DeviceError DeviceError::response_mismatch() { return DeviceError(ErrorKind::ResponseMismatch); }

DeviceError DeviceError::command_failed() { return DeviceError(ErrorKind::CommandFailed); }

DeviceError DeviceError::command_timeout() { return DeviceError(ErrorKind::CommandTimeout); }

DeviceError DeviceError::deadline_passed() {
    DeviceError e(ErrorKind::CommandTimeout);
    e.past_deadline_ = true;
    return e;
}

DeviceError DeviceError::not_supported() { return DeviceError(ErrorKind::NotSupported); }

DeviceError DeviceError::unknown_status(std::uint8_t status) {
    DeviceError e(ErrorKind::UnknownStatus);
    e.status_ = status;
    return e;
}

DeviceError DeviceError::invalid_argument(std::string_view reason) {
    DeviceError e(ErrorKind::InvalidArgument);
    e.reason_ = std::string(reason);
    return e;
}

std::string DeviceError::message() const { return MESSAGES[static_cast<std::size_t>(kind_)].render(*this); }

DeviceError classify_hid_error(std::string description) {
    std::string lowered = description;
    // ASCII letters only; other bytes (including UTF-8 sequences) stay as they are.
    std::ranges::transform(lowered, lowered.begin(), ascii_lower);
    for (const auto& rule : CLASSIFY_RULES) {
        if (lowered.find(rule.needle) != std::string::npos) {
            return rule.kind == ErrorKind::PermissionDenied ? DeviceError::permission_denied()
                                                            : DeviceError::disconnected();
        }
    }
    return DeviceError::hid(std::move(description));
}

}  // namespace vexil

// DeviceError messages and the classification of hidapi failure texts.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "expected_texts.hpp"
#include "vexil/hid.hpp"

namespace vexil {
namespace {

// One row pairs a ready-made error with the kind and the full text it must report. The name
// becomes the last part of the test's name, so googletest needs it unique within the table and
// made of letters, digits or underscores.
struct MessageCase {
    const char* name;
    DeviceError error;
    ErrorKind kind;
    std::string message;
};

class ErrorMessage : public testing::TestWithParam<MessageCase> {};

// Runs once per row. The checks are EXPECTs, so a wrong kind doesn't hide a wrong text in the same
// row.
TEST_P(ErrorMessage, RendersItsFixedText) {
    const auto& c = GetParam();
    EXPECT_EQ(c.error.kind(), c.kind);
    EXPECT_EQ(c.error.message(), c.message);
    // Rendering is repeatable and leaves the error unchanged.
    EXPECT_EQ(c.error.message(), c.message);
    // The texts carry no closing full stop. This looks at the expected text, which the checks
    // above tie to the rendered one. back() on an empty string is undefined, so a row must never
    // expect an empty message.
    EXPECT_NE(c.message.back(), '.');
}

// The rows also fix the number formats. IDs print as four lower-case hex digits with leading
// zeros, so 0x00a3 gives 00a3 and 0xabcd gives abcd. A status byte prints as two digits, so 0x0a
// gives 0x0a. Byte counts are decimal, with the count received first and the expected one second.
const MessageCase MESSAGE_CASES[] = {
    {"Hid", DeviceError::hid("ioctl (GFEATURE): Broken pipe"), ErrorKind::Hid,
     "HID I/O error: ioctl (GFEATURE): Broken pipe"},
    {"PermissionDenied", DeviceError::permission_denied(), ErrorKind::PermissionDenied,
     std::string(test::expected_permission_denied_message())},
    {"Disconnected", DeviceError::disconnected(), ErrorKind::Disconnected, "Razer device disconnected"},
    {"NotFound", DeviceError::not_found(0x1532, 0x00a3), ErrorKind::NotFound,
     "no Razer device with VID:PID 1532:00a3 found on this system"},
    {"NotFoundAnySupported", DeviceError::not_found(0x1532, 0x0000), ErrorKind::NotFound,
     "no Razer device with VID:PID 1532:0000 found on this system"},
    {"UnsupportedDevice", DeviceError::unsupported_device(0x1532, 0x0001), ErrorKind::UnsupportedDevice,
     "device 1532:0001 is not yet supported by vexil-hid"},
    {"UnsupportedDeviceHighDigits", DeviceError::unsupported_device(0xabcd, 0xef01),
     ErrorKind::UnsupportedDevice, "device abcd:ef01 is not yet supported by vexil-hid"},
    {"ShortRead", DeviceError::short_read(64, 90), ErrorKind::ShortRead,
     "short HID read: got 64 bytes, expected 90"},
    {"ShortReadNothing", DeviceError::short_read(0, 90), ErrorKind::ShortRead,
     "short HID read: got 0 bytes, expected 90"},
    {"ResponseMismatch", DeviceError::response_mismatch(), ErrorKind::ResponseMismatch,
     "response did not match request (class/cmd/seq mismatch)"},
    {"CommandFailed", DeviceError::command_failed(), ErrorKind::CommandFailed,
     "device reported the command failed"},
    {"CommandTimeout", DeviceError::command_timeout(), ErrorKind::CommandTimeout,
     "device timed out responding to command"},
    {"NotSupported", DeviceError::not_supported(), ErrorKind::NotSupported,
     "device reports the command is not supported"},
    {"UnknownStatus0a", DeviceError::unknown_status(0x0a), ErrorKind::UnknownStatus,
     "device returned unknown status byte 0x0a"},
    {"UnknownStatusFf", DeviceError::unknown_status(0xff), ErrorKind::UnknownStatus,
     "device returned unknown status byte 0xff"},
    {"InvalidArgument", DeviceError::invalid_argument(reason::EXPECTED_VID_PID), ErrorKind::InvalidArgument,
     "invalid argument: expected VID:PID"},
    {"InvalidArgumentThreshold", DeviceError::invalid_argument(reason::THRESHOLD_OUT_OF_RANGE),
     ErrorKind::InvalidArgument, "invalid argument: threshold percent must be 0..=100"},
};

// The prefix makes the full suite name AllKinds/ErrorMessage, which keeps these runs apart from
// the plain ErrorMessage tests below.
INSTANTIATE_TEST_SUITE_P(AllKinds, ErrorMessage, testing::ValuesIn(MESSAGE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// Every kind has a row above, so a kind added without a message is noticed.
TEST(ErrorMessage, TableCoversEveryKind) {
    // One flag per kind, indexed by the enum's numeric value. The braces start every flag at
    // false.
    std::array<bool, ERROR_KIND_COUNT> seen{};
    // Kinds with several rows, such as NotFound, just set their flag again. at() throws for a
    // value beyond the count, so such a kind fails the test instead of writing past the array.
    for (const auto& c : MESSAGE_CASES) seen.at(static_cast<std::size_t>(c.kind)) = true;
    // The loop goes on after a failure, so one run lists the number of every kind that has no row.
    for (std::size_t i = 0; i < ERROR_KIND_COUNT; ++i) EXPECT_TRUE(seen[i]) << "kind " << i;
}

TEST(ErrorMessage, PermissionMessageKeepsTheWordTheHelpScreenLooksFor) {
    // The match is case-sensitive and at the very start, so "Permission" or a prefix before the
    // word would fail. The table compares this message with a helper's text, while this check pins
    // the word itself.
    EXPECT_TRUE(DeviceError::permission_denied().message().starts_with("permission"));
}

TEST(DeviceErrorData, CarriesWhatItsKindNeeds) {
    // The two IDs differ, so swapping vendor and product anywhere between factory and accessor
    // would show.
    const auto nf = DeviceError::not_found(0x1532, 0x00a3);
    EXPECT_EQ(nf.vendor_id(), 0x1532);
    EXPECT_EQ(nf.product_id(), 0x00a3);
    // Got comes before expected. 89 of 90 is one byte short, and the unequal numbers reveal a
    // swap.
    const auto sr = DeviceError::short_read(89, 90);
    EXPECT_EQ(sr.got(), 89U);
    EXPECT_EQ(sr.expected(), 90U);
    EXPECT_EQ(DeviceError::unknown_status(0x07).status(), 0x07);
    EXPECT_EQ(DeviceError::invalid_argument(reason::DPI_OUT_OF_RANGE).reason(), reason::DPI_OUT_OF_RANGE);
    EXPECT_EQ(DeviceError::hid("x").hid_description(), "x");
}

TEST(DeviceErrorData, KeepsAReasonThatOutlivesItsSource) {
    // The optional starts empty, so the error can be declared outside the block and filled inside
    // it, outliving the string it was built from.
    std::optional<DeviceError> error;
    {
        // A reason built at run time, gone before the error is read.
        std::string reason = std::string("stage ") + "DPI out of range";
        error = DeviceError::invalid_argument(reason);
        // Overwrites the text with the same number of x's. An error that merely pointed at this
        // string would then read x's, rather than passing by luck on leftover memory.
        reason.assign(reason.size(), 'x');
    }
    EXPECT_EQ(error->reason(), reason::STAGE_DPI_OUT_OF_RANGE);
    EXPECT_EQ(error->message(), "invalid argument: stage DPI out of range");
    // A literal and a std::string with the same characters give equal errors, so reasons compare
    // by content and not by address.
    EXPECT_EQ(DeviceError::invalid_argument("a"), DeviceError::invalid_argument(std::string("a")));
    EXPECT_NE(DeviceError::invalid_argument("a"), DeviceError::invalid_argument("b"));
}

// The count comes from the enum: the message table is checked against it
// at compile time, so every kind below the count has its own message.
static_assert(ERROR_KIND_COUNT == static_cast<std::size_t>(ErrorKind::InvalidArgument) + 1);

TEST(DeviceErrorData, ComparesByKindAndData) {
    EXPECT_EQ(DeviceError::disconnected(), DeviceError::disconnected());
    EXPECT_NE(DeviceError::disconnected(), DeviceError::permission_denied());
    // Same kind and same vendor, with only the product differing, so an equality that looked at
    // the kind alone would fail here.
    EXPECT_NE(DeviceError::not_found(0x1532, 1), DeviceError::not_found(0x1532, 2));
    EXPECT_NE(DeviceError::hid("a"), DeviceError::hid("b"));
}

struct ClassifyCase {
    const char* name;
    std::string description;
    ErrorKind kind;
};

class Classify : public testing::TestWithParam<ClassifyCase> {};

// The description is the only input. Whatever the platform running the test, each row must give
// the same kind.
TEST_P(Classify, PicksTheFirstMatchingRule) {
    const auto& c = GetParam();
    const auto error = classify_hid_error(c.description);
    EXPECT_EQ(error.kind(), c.kind);
    // Branches on the expected kind, not the returned one, so a misclassified text fails the data
    // checks too.
    if (c.kind == ErrorKind::Hid) {
        // Unmatched texts are kept exactly as hidapi gave them, not lowered.
        EXPECT_EQ(error.hid_description(), c.description);
        // For the empty description the message is just the prefix with nothing after it.
        EXPECT_EQ(error.message(), "HID I/O error: " + c.description);
    } else {
        // A matched text is discarded.
        EXPECT_EQ(error.hid_description(), "");
    }
    // Compares the whole message with the helper's text, so "open failed: EACCES" and a German
    // access refusal must both end in the same advice.
    if (c.kind == ErrorKind::PermissionDenied) {
        // Every refused open gets the platform's advice.
        EXPECT_EQ(error.message(), test::expected_permission_denied_message());
    }
}

// Near misses matter as much as matches. "No such device" means Disconnected, yet "No such file or
// directory" stays Hid, although the bare name ENOENT counts as Disconnected. The German rows hold
// no English phrase, so the code in brackets must decide: 0x00000005 gives PermissionDenied, while
// "Zugriff verweigert" without a code stays Hid.
const ClassifyCase CLASSIFY_CASES[] = {
    // hidraw-style texts, as hidapi builds them from strerror.
    {"HidrawOpenPermission", "Failed to open a device with path '/dev/hidraw3': Permission denied",
     ErrorKind::PermissionDenied},
    {"HidrawWriteNoSuchDevice", "ioctl (SFEATURE): No such device", ErrorKind::Disconnected},
    {"HidrawReadNoSuchDevice", "ioctl (GFEATURE): No such device", ErrorKind::Disconnected},
    {"HidrawOpenNoFile", "Failed to open a device with path '/dev/hidraw9': No such file or directory",
     ErrorKind::Hid},
    {"HidrawBrokenPipe", "ioctl (GFEATURE): Broken pipe", ErrorKind::Hid},
    {"OperationNotPermitted", "Operation not permitted", ErrorKind::Hid},
    // Windows-style texts.
    {"WindowsAccessDenied", "Access is denied. (os error 5)", ErrorKind::PermissionDenied},
    {"WindowsNotConnected", "The device is not connected.", ErrorKind::Disconnected},
    {"WindowsOtherFailure", "The parameter is incorrect. (os error 87)", ErrorKind::Hid},
    {"WindowsSharingViolation",
     "The process cannot access the file because it is being used by another process.",
     ErrorKind::PermissionDenied},
    // hidapi's Windows texts: the call, the error code, the system's text.
    // Another program opened the mouse for itself alone: a sharing violation.
    {"HidapiSharingViolation",
     "open_device: (0x00000020) The process cannot access the file because it is being used by another "
     "process.",
     ErrorKind::PermissionDenied},
    {"HidapiSharingViolationGerman",
     "open_device: (0x00000020) Der Prozess kann nicht auf die Datei zugreifen, da sie von einem anderen "
     "Prozess verwendet wird.",
     ErrorKind::PermissionDenied},
    {"HidapiAccessDeniedGerman", "open_device: (0x00000005) Zugriff verweigert", ErrorKind::PermissionDenied},
    {"HidapiDeviceNotFunctioning",
     "hid_read_timeout/GetOverlappedResult: (0x0000001F) A device attached to the system is not functioning.",
     ErrorKind::Hid},
    // Errno names, in any letter case.
    {"Eacces", "open failed: EACCES", ErrorKind::PermissionDenied},
    {"Enoent", "open failed: ENOENT", ErrorKind::Disconnected},
    {"UpperCaseNoSuchDevice", "NO SUCH DEVICE", ErrorKind::Disconnected},
    {"Disconnect", "device Disconnected while reading", ErrorKind::Disconnected},
    // Both groups: the permission rules come first.
    {"BothGroups", "No such device (Permission denied)", ErrorKind::PermissionDenied},
    // Only ASCII letters are lowered; the rest of the text is kept for Hid.
    {"NonAsciiKept", "Ger\xc3\xa4t: Zugriff verweigert", ErrorKind::Hid},
    {"Empty", "", ErrorKind::Hid},
};

// The test name comes from the name field and not from the description, which may be empty or hold
// characters googletest doesn't accept in names.
INSTANTIATE_TEST_SUITE_P(HidTexts, Classify, testing::ValuesIn(CLASSIFY_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vexil

// The simulated mouse behaves as a device: it keeps what it is told, answers
// from its own state, echoes the request and refuses what it does not know.
#include <gtest/gtest.h>
#include <hidapi.h>

#include <algorithm>

#include "bus_fixture.hpp"

namespace hidsim::test {
namespace {

using test::PrintTo;

using Bytes = std::vector<std::uint8_t>;

// One set-up, request and expected reply. The test runs `prepare` on the live state, then sends
// `before` in order, then `get`, and compares as many argument bytes as `expected` holds.
struct AnswerCase {
    const char* name;
    // Called without a null check, so a case that needs no change passes `keep_state`. A lambda
    // here must capture nothing to convert to this pointer.
    void (*prepare)(MouseState&);
    std::vector<Request> before;  // sent first, each must succeed
    Request get;
    // Counted from the first argument, which is byte 9 of the reply. The arguments end at byte 88,
    // so `at` plus the size of `expected` must not pass 80.
    std::size_t at;  // argument index in the reply
    Bytes expected;
};

void keep_state(MouseState&) {}

// The set-then-get rows send values through the protocol and read them back; rows with a lambda
// write the state directly, which tests the get without relying on a set.
const AnswerCase ANSWER_CASES[] = {
    {"polling_set_then_get", keep_state, {{0x00, 0x05, 1, {0x08}}}, {0x00, 0x85, 1}, 0, {0x08}},
    {"dpi_set_then_get",
     keep_state,
     {{0x04, 0x05, 7, {0x01, 0x06, 0x40, 0x03, 0x20, 0, 0}}},
     {0x04, 0x85, 7, {0x01}},
     0,
     {0x01, 0x06, 0x40, 0x03, 0x20}},
    {"stages_set_then_get_replace_all_stages",
     keep_state,
     {{0x04,
       0x06,
       0x26,
       {0x01, 0x02, 0x02, 0, 0x03, 0x20, 0x03, 0x20, 0, 0, 1, 0x06, 0x40, 0x06, 0x40, 0, 0}}},
     {0x04, 0x86, 0x26, {0x01}},
     1,
     {0x02, 0x02, 0, 0x03, 0x20, 0x03, 0x20, 0, 0, 1, 0x06, 0x40, 0x06, 0x40, 0, 0, 0}},
    {"stages_report_eleven_of_more",
     [](MouseState& s) {
         // Three argument bytes precede the stages and each stage takes seven, so eleven fill 3 +
         // 7 * 11 = 80 bytes. The eleventh starts at argument 73: number 0x0a, counted from zero,
         // then 0x044c = 1100 and 0x0032 = 50. Index 72 is the tenth stage's last byte, and the
         // twelfth stage has no room.
         s.stages.clear();
         for (std::uint16_t k = 1; k <= 12; ++k)
             s.stages.push_back({static_cast<std::uint16_t>(k * 100), 50});
     },
     {},
     {0x04, 0x86, 0x26, {0x01}},
     72,
     {0x00, 0x0a, 0x04, 0x4c, 0x00, 0x32, 0x00, 0x00}},
    {"stage_count_is_all_stored_stages",
     [](MouseState& s) {
         // Twelve stages are one more than a reply can carry, yet the count byte at index 2 must
         // still say 12.
         s.stages.assign(12, {800, 800});
     },
     {},
     {0x04, 0x86, 0x26, {0x01}},
     2,
     {12}},
    {"threshold_set_then_get", keep_state, {{0x07, 0x01, 1, {0x1a}}}, {0x07, 0x81, 1}, 0, {0x1a}},
    {"idle_set_then_get", keep_state, {{0x07, 0x03, 2, {0x03, 0x84}}}, {0x07, 0x83, 2}, 0, {0x03, 0x84}},
    {"brightness_set_then_get",
     keep_state,
     {{0x0f, 0x04, 3, {0x01, 0x04, 0x80}}},
     {0x0f, 0x84, 3, {0x01, 0x04}},
     1,
     {0x04, 0x80}},
    {"brightness_is_per_led",
     keep_state,
     {{0x0f, 0x04, 3, {0x01, 0x04, 0x80}}},
     {0x0f, 0x84, 3, {0x01, 0x01}},
     1,
     {0x01, 0xff}},
    {"firmware_from_state",
     [](MouseState& s) {
         s.firmware_major = 3;
         s.firmware_minor = 7;
     },
     {},
     {0x00, 0x81, 2},
     0,
     {0x03, 0x07}},
    {"serial_overwrites_22_bytes_zero_padded",
     [](MouseState& s) { s.serial = "AB1"; },
     {},
     {0x00, 0x82, 0x16, Bytes(23, 0xee)},
     0,
     {'A', 'B', '1', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xee}},
    {"battery_level_from_state",
     [](MouseState& s) { s.battery_level = 0x80; },
     {},
     {0x07, 0x80, 2},
     1,
     {0x80}},
    {"charging_from_state", [](MouseState& s) { s.charging = true; }, {}, {0x07, 0x84, 2}, 1, {0x01}},
    {"not_charging_from_state", keep_state, {}, {0x07, 0x84, 2, {0, 0x33}}, 1, {0x00}},
};

// Each row runs as its own test with a fresh SetUp, so what one row stores in the mouse can't
// reach the next.
class Answers : public OpenMouse, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(Answers, FromItsOwnState) {
    const AnswerCase& c = GetParam();
    c.prepare(state());
    // The ASSERTs inside `exchange` leave only that function. Without this wrapper the test would
    // go on after a failed exchange and compare a reply that is stale or zeroed.
    for (const Request& request : c.before) ASSERT_NO_FATAL_FAILURE(exchange(request));
    ASSERT_NO_FATAL_FAILURE(exchange(c.get));
    // `exchange` checks just that 91 bytes went each way, and a refusal has that length too, so
    // the status byte needs its own check.
    EXPECT_EQ(reply[1], 0x02);
    // Skips the report id and the eight header bytes. With `at` 1 and one expected byte, as for
    // the battery level, this takes reply byte 10 alone.
    const Bytes got(reply.begin() + 9 + static_cast<std::ptrdiff_t>(c.at),
                    reply.begin() + 9 + static_cast<std::ptrdiff_t>(c.at + c.expected.size()));
    EXPECT_EQ(got, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Commands, Answers, ::testing::ValuesIn(ANSWER_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OpenMouse, ReplyEchoesTheRequestHeaderWithItsChecksum) {
    // Built by hand because `Request` has no fields for bytes 3 to 5. The transaction id 0x3f
    // differs from the default 0x1f, so a reply with a fixed id would fail.
    Buffer request = encode({0x04, 0x85, 7, {0x01}, 0x3f});
    request[3] = 0x00;
    request[4] = 0x02;  // remaining packets
    request[5] = 0x01;  // protocol type
    ASSERT_EQ(hid_send_feature_report(dev, request.data(), request.size()), 91);
    ASSERT_EQ(read(), 91);
    // Everything but byte 1 must come back as sent; there the request's zero is replaced by the
    // status 0x02.
    EXPECT_EQ(Bytes(reply.begin(), reply.begin() + 9),
              (Bytes{0x00, 0x02, 0x3f, 0x00, 0x02, 0x01, 7, 0x04, 0x85}));
    std::uint8_t checksum = 0;
    // The same range as in `encode`: the status and transaction id lie before byte 3, so they
    // don't affect the sum, and byte 89 can't include itself.
    for (std::size_t i = 3; i < 89; ++i) checksum ^= reply[i];
    EXPECT_EQ(reply[89], checksum);
    EXPECT_EQ(reply[90], 0x00);
}

TEST_F(OpenMouse, StoresEffectAndColourRowArgumentsUpToTheirDataSize) {
    // Seven arguments are sent with a data size of 6, so the trailing 0xaa must not be stored. The
    // colour row below does the same with five arguments and a size of 4.
    ASSERT_NO_FATAL_FAILURE(exchange({0x0f, 0x02, 6, {0x01, 0x04, 0x03, 0, 0, 0, 0xaa}}));
    EXPECT_EQ(state().last_effect_args, (Bytes{0x01, 0x04, 0x03, 0, 0, 0}));
    ASSERT_NO_FATAL_FAILURE(exchange({0x0f, 0x03, 4, {0, 0, 0, 0, 0x02}}));
    EXPECT_EQ(state().last_matrix_args, (Bytes{0, 0, 0, 0}));
    // The second command must leave the first one's stored arguments alone, so the two need
    // separate storage.
    EXPECT_EQ(state().last_effect_args.size(), 6u);
}

struct UnknownCase {
    const char* name;
    std::uint8_t command_class;
    std::uint8_t command_id;
    // Commands taken away from this mouse, as keys built from class and id. Empty means that the
    // mouse must refuse the command without being told to.
    std::set<std::uint16_t> unsupported;
};

const UnknownCase UNKNOWN_CASES[] = {
    {"unknown_id_in_known_class", 0x04, 0x99, {}},
    {"unknown_class", 0x3f, 0x05, {}},
    {"set_the_mouse_lacks", 0x04, 0x05, {command_key(0x04, 0x05)}},
    {"get_the_mouse_lacks", 0x07, 0x80, {command_key(0x07, 0x80)}},
};

class Unknown : public OpenMouse, public ::testing::WithParamInterface<UnknownCase> {};

TEST_P(Unknown, AnswersNotSupportedAndKeepsItsState) {
    const UnknownCase& c = GetParam();
    mouse(handle).unsupported_commands = c.unsupported;
    // A copy, since `state()` returns a reference; bound to a reference, the comparisons below
    // would check the state against itself.
    const MouseState before = state();
    // The arguments form a valid DPI set to 0x1234 = 4660. If the row with the DPI set removed
    // were carried out after all, `dpi_x` would change and the test would notice.
    ASSERT_NO_FATAL_FAILURE(exchange({c.command_class, c.command_id, 7, {0x01, 0x12, 0x34, 0x12, 0x34}}));
    EXPECT_EQ(reply[1], 0x05);
    EXPECT_EQ(reply[7], c.command_class);
    EXPECT_EQ(reply[8], c.command_id);
    EXPECT_EQ(state().dpi_x, before.dpi_x);
    EXPECT_EQ(state().battery_level, before.battery_level);
}

INSTANTIATE_TEST_SUITE_P(Commands, Unknown, ::testing::ValuesIn(UNKNOWN_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

struct BufferCase {
    const char* name;
    std::size_t length;
    std::uint8_t report_id;
    const char* reason;
};

// The first four rows fail on their length. The last has the right length, so its report id is
// what gets it refused, and with a different error.
const BufferCase BUFFER_CASES[] = {
    {"empty", 0, 0, "Invalid argument"},
    {"usb_packet", 64, 0, "Invalid argument"},
    {"report_without_id", 90, 0, "Invalid argument"},
    {"one_too_many", 92, 0, "Invalid argument"},
    {"other_report_id", 91, 1, "Broken pipe"},
};

class Buffers : public OpenMouse, public ::testing::WithParamInterface<BufferCase> {};

TEST_P(Buffers, OnlyNinetyOneBytesWithReportIdZeroReachTheMouse) {
    const BufferCase& c = GetParam();
    // At least one byte is allocated so that `buffer[0]` exists for the empty case; the calls
    // below still pass the row's own length, 0.
    std::vector<std::uint8_t> buffer(std::max<std::size_t>(c.length, 1), 0);
    buffer[0] = c.report_id;
    // A valid request for 0x0640 = 1600 DPI, so a report that slipped through would show as a
    // change from 800.
    const Buffer dpi = encode({0x04, 0x05, 7, {0x01, 0x06, 0x40, 0x06, 0x40}});
    // Copies from byte 1 on to keep the row's report id. A one-byte buffer gets nothing, 64 bytes
    // get 63, and 92 bytes get 90 with the extra last byte left at zero.
    std::copy_n(dpi.begin() + 1, std::min<std::size_t>(buffer.size(), 91) - 1, buffer.begin() + 1);

    EXPECT_EQ(hid_send_feature_report(dev, buffer.data(), c.length), -1);
    EXPECT_EQ(error(), std::string("ioctl (SFEATURE): ") + c.reason);
    EXPECT_EQ(state().dpi_x, 800);
    EXPECT_TRUE(written_reports().empty());
    // A refused send is absent from `written_reports` but still stands in the traffic log, with
    // the length the caller gave.
    EXPECT_EQ(traffic().back().bytes.size(), c.length);

    EXPECT_EQ(hid_get_feature_report(dev, buffer.data(), c.length), -1);
    EXPECT_EQ(error(), std::string("ioctl (GFEATURE): ") + c.reason);
}

INSTANTIATE_TEST_SUITE_P(Lengths, Buffers, ::testing::ValuesIn(BUFFER_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OpenMouse, ErrorTextClearsAfterASuccessfulCall) {
    EXPECT_EQ(error(), "Success");
    const Buffer buffer = encode({0x00, 0x85, 1});
    // One byte short, which leaves an error text on the handle for the next successful send to
    // clear.
    ASSERT_EQ(hid_send_feature_report(dev, buffer.data(), 90), -1);
    ASSERT_EQ(send({0x00, 0x85, 1}), 91);
    EXPECT_EQ(error(), "Success");
}

TEST_F(OpenMouse, TrafficLogRecordsEveryCallInOrder) {
    const Request request{0x00, 0x85, 1};
    ASSERT_NO_FATAL_FAILURE(exchange(request));
    // Closed here rather than in TearDown, so that the close is in the log before it is read.
    // `dev` is then cleared because TearDown passes it to `hid_close` again.
    hid_close(dev);
    dev = nullptr;

    std::vector<Traffic::Kind> kinds;
    for (const Traffic& entry : traffic()) kinds.push_back(entry.kind);
    using enum Traffic::Kind;
    // SetUp resets the bus before it opens the mouse, so the log starts with that open, and index
    // 2 below is the read.
    EXPECT_EQ(kinds, (std::vector{Open, Write, Read, Close}));
    EXPECT_EQ(traffic()[2].bytes, Bytes(reply.begin(), reply.end()));
    EXPECT_EQ(traffic()[2].result, 91);
    const Buffer sent = encode(request);
    EXPECT_EQ(written_reports(handle), std::vector<Bytes>{Bytes(sent.begin(), sent.end())});
    EXPECT_TRUE(written_reports(handle + 1).empty());
    EXPECT_EQ(open_count(), 1);
    EXPECT_EQ(close_count(), 1);
    EXPECT_EQ(handles_open(), 0);
}

TEST_F(OpenMouse, ResetForgetsHandlesThatStayClosable) {
    // Drops the mouse while `dev` is still open. The handle can still be used for calls that fail
    // and for closing, but it counts neither as open now nor as closed later.
    reset();
    EXPECT_EQ(handles_open(), 0);
    add_mouse(config(0x0084));
    EXPECT_EQ(send({0x00, 0x85, 1}), -1);  // the old handle must not reach the new mouse
    EXPECT_EQ(error(), "ioctl (SFEATURE): No such device");
    hid_close(dev);
    dev = nullptr;
    EXPECT_EQ(close_count(), 0);
}

struct EnumerationEntry {
    std::string path;
    std::uint16_t product_id;
    int interface_number;
    bool operator==(const EnumerationEntry&) const = default;
};

// Copies the list into values that compare with `==`. The paths become strings because the list's
// own text is gone once it is freed. No match gives a null list and so an empty vector; an id of 0
// matches any.
std::vector<EnumerationEntry> enumerate(std::uint16_t vendor_id, std::uint16_t product_id) {
    std::vector<EnumerationEntry> entries;
    hid_device_info* list = hid_enumerate(vendor_id, product_id);
    for (const hid_device_info* info = list; info != nullptr; info = info->next) {
        entries.push_back({info->path, info->product_id, info->interface_number});
    }
    hid_free_enumeration(list);
    return entries;
}

class Bus : public ::testing::Test {
protected:
    void SetUp() override {
        reset();
        // Interface 1 is listed before 0 so that the tests can tell configured order from sorted
        // order. With two interfaces, each path gets the interface number as a suffix, as in
        // `/dev/hidraw7.1`.
        add_mouse(config(0x0084, [](MouseConfig& m) {
            m.interfaces = {1, 0};
            m.path = "/dev/hidraw7";
        }));
        // Has no path of its own, so it gets `/dev/hidsim1`, numbered by its place on the bus,
        // counted from zero.
        add_mouse(config(0x007c, [](MouseConfig& m) { m.serial_number = L"SN1"; }));
    }
};

TEST_F(Bus, EnumeratesEachInterfaceInOrderAndFilters) {
    EXPECT_EQ(enumerate(0, 0), (std::vector<EnumerationEntry>{{"/dev/hidraw7.1", 0x0084, 1},
                                                              {"/dev/hidraw7.0", 0x0084, 0},
                                                              {"/dev/hidsim1", 0x007c, 0}}));
    EXPECT_EQ(narrow(hid_error(nullptr)), "Success");
    EXPECT_EQ(enumerate(0x1532, 0x007c), (std::vector<EnumerationEntry>{{"/dev/hidsim1", 0x007c, 0}}));
    EXPECT_TRUE(enumerate(0x046d, 0).empty());
    EXPECT_EQ(narrow(hid_error(nullptr)), "No HID devices with requested VID/PID found in the system.");
    EXPECT_EQ(traffic().front().kind, Traffic::Kind::Enumerate);
    // The first call had no filter: two interfaces of one mouse plus one of the other make 3
    // entries.
    EXPECT_EQ(traffic().front().result, 3);
}

TEST_F(Bus, EmptyBusEnumeratesNothing) {
    reset();
    EXPECT_EQ(hid_enumerate(0, 0), nullptr);
    // Differs from the text for a filtered search that finds nothing, which mentions the requested
    // VID/PID.
    EXPECT_EQ(narrow(hid_error(nullptr)), "No HID devices found in the system.");
}

TEST_F(Bus, OpensByVendorProductAndSerial) {
    EXPECT_EQ(hid_open(0x1532, 0x007c, L"other"), nullptr);
    EXPECT_EQ(narrow(hid_error(nullptr)), "Device with requested VID/PID/(SerialNumber) not found");
    hid_device* dev = hid_open(0x1532, 0x007c, L"SN1");
    ASSERT_NE(dev, nullptr);
    EXPECT_EQ(traffic().back().path, "/dev/hidsim1");
    hid_close(dev);
    // A null serial number matches any, and the first entry in enumeration order is opened, here
    // interface 1.
    dev = hid_open(0x1532, 0x0084, nullptr);
    ASSERT_NE(dev, nullptr);
    EXPECT_EQ(traffic().back().path, "/dev/hidraw7.1");
    hid_close(dev);
}

TEST_F(Bus, MouseWithoutPathEnumeratesEmptyPathAndOpensBySerial) {
    reset();
    add_mouse(config(0x007c, [](MouseConfig& m) {
        m.serial_number = L"SN1";
        m.enumerate_without_path = true;
    }));
    hid_device_info* list = hid_enumerate(0, 0);
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list->path, "");
    EXPECT_STREQ(list->serial_number, L"SN1");
    hid_device* dev = hid_open(list->vendor_id, list->product_id, list->serial_number);
    // Freed only after the open, which still reads the serial number from the list.
    hid_free_enumeration(list);
    EXPECT_NE(dev, nullptr);
    hid_close(dev);
}

// As Windows lists them: one entry per collection of each interface, each
// with its own path and usage, and feature reports only through the
// collection that declares them.
TEST_F(Bus, ListsEachCollectionAndAnswersOnlyOnTheOneWithFeatureReports) {
    reset();
    add_mouse(config(0x0084, [](MouseConfig& m) {
        m.interfaces = {-1};
        m.path = "/dev/sim";
        // The flag marks the collection that takes feature reports, here the second.
        m.collections = {{0x0001, 0x0006, false}, {0x0001, 0x0002, true}};
    }));
    struct Listed {
        std::string path;
        unsigned short usage_page;
        unsigned short usage;
        int interface_number;
        bool operator==(const Listed&) const = default;
    };
    std::vector<Listed> listed;
    hid_device_info* list = hid_enumerate(0, 0);
    for (const hid_device_info* info = list; info != nullptr; info = info->next) {
        listed.push_back({info->path, info->usage_page, info->usage, info->interface_number});
    }
    hid_free_enumeration(list);
    // Windows' form, which carries the collection in the middle of the path.
    const std::string keyboard_path =
        R"(\\?\hid#vid_1532&pid_0084&col01#7&1a2b3c00&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030})";
    const std::string mouse_path =
        R"(\\?\hid#vid_1532&pid_0084&col02#7&1a2b3c00&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030})";
    EXPECT_EQ(listed,
              (std::vector<Listed>{{keyboard_path, 0x0001, 0x0006, -1}, {mouse_path, 0x0001, 0x0002, -1}}));
    // The collection index counts from zero while the path counts from one, so index 1 gives
    // `col02`.
    EXPECT_EQ(entry_path(0, -1, 1), mouse_path);

    const Buffer request = encode({0x00, 0x85, 1});
    hid_device* keyboard = hid_open_path(keyboard_path.c_str());
    ASSERT_NE(keyboard, nullptr);
    // Opening the first collection works; it is the feature report that is refused, with the same
    // text as a report of the wrong length.
    EXPECT_EQ(hid_send_feature_report(keyboard, request.data(), request.size()), -1);
    EXPECT_EQ(narrow(hid_error(keyboard)), "ioctl (SFEATURE): Invalid argument");
    hid_close(keyboard);
    hid_device* mouse = hid_open_path(mouse_path.c_str());
    ASSERT_NE(mouse, nullptr);
    EXPECT_EQ(hid_send_feature_report(mouse, request.data(), request.size()), 91) << narrow(hid_error(mouse));
    hid_close(mouse);
    // The configured path is not an entry itself once collections are listed, so it can't be
    // opened.
    EXPECT_EQ(hid_open_path("/dev/sim"), nullptr);
}

TEST_F(Bus, OpeningAnUnknownPathFailsWithHidrawText) {
    EXPECT_EQ(hid_open_path("/dev/hidraw9"), nullptr);
    // A failed open yields no handle, so its error is read through null.
    EXPECT_EQ(narrow(hid_error(nullptr)),
              "Failed to open a device with path '/dev/hidraw9': No such file or directory");
    // The failed attempt is logged with result -1 but doesn't add to `open_count`.
    EXPECT_EQ(traffic().back().result, -1);
    EXPECT_EQ(open_count(), 0);
}

TEST_F(Bus, OtherHidapiCallsFailOnASimulatedMouse) {
    hid_device* dev = hid_open_path("/dev/hidsim1");
    ASSERT_NE(dev, nullptr);
    unsigned char data[91] = {};
    wchar_t text[32] = {};
    EXPECT_EQ(hid_write(dev, data, sizeof data), -1);
    EXPECT_EQ(hid_read(dev, data, sizeof data), -1);
    EXPECT_EQ(hid_read_timeout(dev, data, sizeof data, 10), -1);
    EXPECT_EQ(hid_get_input_report(dev, data, sizeof data), -1);
    EXPECT_EQ(hid_get_product_string(dev, text, 32), -1);
    EXPECT_EQ(hid_get_device_info(dev), nullptr);
    EXPECT_NE(narrow(hid_error(dev)), "Success");
    // The version calls take no device and keep working, with the values of the header the test
    // was built with.
    EXPECT_STREQ(hid_version_str(), HID_API_VERSION_STR);
    EXPECT_EQ(hid_version()->minor, HID_API_VERSION_MINOR);
    hid_close(dev);
}

}  // namespace
}  // namespace hidsim::test

// Faults a simulated mouse can be told to show, mouse-wide or per command,
// and unplugging.
#include <gtest/gtest.h>
#include <hidapi.h>

#include "bus_fixture.hpp"

namespace hidsim::test {
namespace {

using test::PrintTo;

using Bytes = std::vector<std::uint8_t>;

// GET_DPI and SET_DPI carry the tests in two ways: a get shows how faults alter the reply bytes,
// and a set shows whether the mouse acted on a command. Faults are placed on an already open
// mouse, for all commands or under one command_key, and take effect from the next exchange.
const Request GET_DPI{0x04, 0x85, 7, {0x01}};
// 0x0640 is 1600 on both axes, which differs from the initial 800, so a set that lands can be told
// from one that doesn't.
const Request SET_DPI{0x04, 0x05, 7, {0x01, 0x06, 0x40, 0x06, 0x40, 0, 0}};

// One fault and the part of the reply it should alter. Only the bytes from at onward, as many as
// expected holds, are compared, and that range must stay inside the 91-byte buffer.
struct ReplyCase {
    const char* name;
    Faults faults;
    int count;       // what hid_get_feature_report returns
    std::size_t at;  // offset in the 91-byte read buffer
    Bytes expected;
};

// The first row is the reply without faults: report id, status 0x02, transaction id 0x1f, two
// bytes of remaining packets, protocol type, data size 7, class, command, then the arguments. Its
// 0x03 0x20 is 0x0320, or 800 DPI.
const ReplyCase REPLY_CASES[] = {
    {"none", Faults(), 91, 0, {0x00, 0x02, 0x1f, 0x00, 0x00, 0x00, 7, 0x04, 0x85, 0x01, 0x03, 0x20}},
    {"report_without_id",
     faults([](Faults& f) { f.read_length = 90; }),
     90,
     0,
     {0x02, 0x1f, 0x00, 0x00, 0x00, 7, 0x04, 0x85, 0x01}},
    {"short_read_stops_copying",
     faults([](Faults& f) {
         // The arguments would fill offsets 9 to 88 with 0xaa, but the copy ends after 64 bytes:
         // offsets 62 and 63 hold 0xaa, and 64 stays zero.
         f.read_length = 64;
         f.reply_args = Bytes(80, 0xaa);
     }),
     64,
     62,
     {0xaa, 0xaa, 0x00}},
    {"long_read_count", faults([](Faults& f) { f.read_length = 100; }), 100, 0, {0x00, 0x02}},
    {"status", faults([](Faults& f) { f.status = 0x07; }), 91, 1, {0x07}},
    {"transaction_id", faults([](Faults& f) { f.reply_transaction_id = 0x99; }), 91, 2, {0x99}},
    {"remaining_packets", faults([](Faults& f) { f.reply_remaining = 0x0102; }), 91, 3, {0x01, 0x02}},
    {"protocol_type", faults([](Faults& f) { f.reply_protocol_type = 0x33; }), 91, 5, {0x33}},
    {"data_size_above_80", faults([](Faults& f) { f.reply_data_size = 0x51; }), 91, 6, {0x51}},
    {"class", faults([](Faults& f) { f.reply_class = 0x05; }), 91, 7, {0x05}},
    {"command_id", faults([](Faults& f) { f.reply_id = 0x06; }), 91, 8, {0x06}},
    {"args_zero_filled",
     faults([](Faults& f) {
         // The given arguments replace the whole list: the third byte is 0x20 in a normal reply
         // and becomes 0 here.
         f.reply_args = Bytes{0x10, 0x20};
     }),
     91,
     9,
     {0x10, 0x20, 0x00, 0x00}},
};

class ReplyFaults : public OpenMouse, public ::testing::WithParamInterface<ReplyCase> {
protected:
    void check_reply(const ReplyCase& c) {
        ASSERT_EQ(send(GET_DPI), 91);
        // The count is the fault's read length when one is set, even 100, which is more than the
        // buffer holds.
        ASSERT_EQ(read(), c.count);
        EXPECT_EQ(Bytes(reply.begin() + static_cast<std::ptrdiff_t>(c.at),
                        reply.begin() + static_cast<std::ptrdiff_t>(c.at + c.expected.size())),
                  c.expected);
    }
};

TEST_P(ReplyFaults, MouseWide) {
    mouse(handle).faults = GetParam().faults;
    check_reply(GetParam());
}

TEST_P(ReplyFaults, PerCommandAndOnlyForThatCommand) {
    mouse(handle).command_faults[command_key(0x04, 0x85)] = GetParam().faults;
    check_reply(GetParam());
    // A different command must get the ordinary reply, which shows that the fault is tied to its
    // key. The wrapper is needed because a failed ASSERT inside exchange returns only from
    // exchange.
    ASSERT_NO_FATAL_FAILURE(exchange({0x00, 0x85, 1}));
    EXPECT_EQ(Bytes(reply.begin(), reply.begin() + 10), (Bytes{0, 0x02, 0x1f, 0, 0, 0, 1, 0x00, 0x85, 0x01}));
}

INSTANTIATE_TEST_SUITE_P(Kinds, ReplyFaults, ::testing::ValuesIn(REPLY_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// The two sets of faults are merged field by field: GET_DPI takes its status from the command's
// faults and its read length from the mouse's.
TEST_F(OpenMouse, PerCommandFieldsWinAndOtherFieldsStayMouseWide) {
    mouse(handle).faults = faults([](Faults& f) {
        f.read_length = 90;
        f.status = 0x03;
    });
    mouse(handle).command_faults[command_key(0x04, 0x85)] = faults([](Faults& f) { f.status = 0x02; });
    ASSERT_EQ(send(GET_DPI), 91);
    ASSERT_EQ(read(), 90);
    // A 90-byte read leaves out the report id, so the status moves from offset 1 to offset 0.
    EXPECT_EQ(reply[0], 0x02);
    ASSERT_EQ(send({0x00, 0x85, 1}), 91);
    ASSERT_EQ(read(), 90);
    EXPECT_EQ(reply[0], 0x03);
}

// Each row puts one fault on the DPI set and gives the result of the write, the error text
// afterwards and whether the new DPI was stored.
struct IoCase {
    const char* name;
    Faults faults;
    int sent;
    const char* error;
    bool applied;  // the mouse took the set
};

// A failed write, or a status of 0x03 or 0x05, leaves the state alone. A failed read or a busy
// status still lets the set through, so a caller that sees an error can't assume nothing changed.
const IoCase IO_CASES[] = {
    {"write_error", faults([](Faults& f) { f.write_error = "No such device"; }), -1,
     "ioctl (SFEATURE): No such device", false},
    {"read_error", faults([](Faults& f) { f.read_error = "Permission denied"; }), 91,
     "ioctl (GFEATURE): Permission denied", true},
    {"failure_status", faults([](Faults& f) { f.status = 0x03; }), 91, "Success", false},
    {"not_supported_status", faults([](Faults& f) { f.status = 0x05; }), 91, "Success", false},
    {"busy_success_status", faults([](Faults& f) { f.status = 0x01; }), 91, "Success", true},
};

class IoFaults : public OpenMouse, public ::testing::WithParamInterface<IoCase> {};

TEST_P(IoFaults, FailTheCallWithHidrawTextAndDecideWhetherTheSetLands) {
    const IoCase& c = GetParam();
    mouse(handle).command_faults[command_key(0x04, 0x05)] = c.faults;
    EXPECT_EQ(send(SET_DPI), c.sent);
    // Reading after a failed write would replace the error text that the next line checks.
    if (c.sent > 0) read();
    EXPECT_EQ(error(), c.error);
    EXPECT_EQ(state().dpi_x, c.applied ? 1600 : 800);
}

INSTANTIATE_TEST_SUITE_P(Kinds, IoFaults, ::testing::ValuesIn(IO_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OpenFault, RefusesTheOpenWithHidrawText) {
    reset();
    add_mouse(config(0x007c, [](MouseConfig& m) { m.faults.open_error = "Permission denied"; }));
    EXPECT_EQ(hid_open_path("/dev/hidsim0"), nullptr);
    // The failed open gives no handle to ask, so the text comes from hidapi's global error, read
    // with a null device.
    EXPECT_EQ(narrow(hid_error(nullptr)),
              "Failed to open a device with path '/dev/hidsim0': Permission denied");
    EXPECT_EQ(traffic().back().kind, Traffic::Kind::Open);
    // A refused open is still recorded in the traffic, with -1 as its result.
    EXPECT_EQ(traffic().back().result, -1);
    EXPECT_EQ(handles_open(), 0);
}

TEST_F(OpenMouse, UnpluggedMouseVanishesAndOldHandlesStayDeadAfterReplug) {
    // Stores 1600 DPI before the unplugging, so the end of the test can tell whether the settings
    // survived.
    ASSERT_NO_FATAL_FAILURE(exchange(SET_DPI));
    unplug(handle);
    EXPECT_EQ(send(GET_DPI), -1);
    EXPECT_EQ(error(), "ioctl (SFEATURE): No such device");
    EXPECT_EQ(read(), -1);
    EXPECT_EQ(error(), "ioctl (GFEATURE): No such device");
    EXPECT_EQ(hid_enumerate(0, 0), nullptr);
    EXPECT_EQ(hid_open_path("/dev/hidsim0"), nullptr);
    EXPECT_EQ(narrow(hid_error(nullptr)), "Failed to open a device with path '/dev/hidsim0': No such device");

    replug(handle);
    // Replugging revives the mouse but not handles opened before the unplugging; a caller must
    // close and open again.
    EXPECT_EQ(send(GET_DPI), -1);
    hid_device_info* list = hid_enumerate(0, 0);
    EXPECT_NE(list, nullptr);
    hid_free_enumeration(list);
    hid_close(dev);
    dev = hid_open_path("/dev/hidsim0");
    ASSERT_NE(dev, nullptr);
    ASSERT_NO_FATAL_FAILURE(exchange(GET_DPI));
    EXPECT_EQ(reply[10], 0x06);  // the mouse kept its settings
}

TEST_F(OpenMouse, UnplugsItselfAfterTheGivenExchanges) {
    mouse(handle).unplug_after = 2;
    ASSERT_NO_FATAL_FAILURE(exchange(GET_DPI));
    ASSERT_NO_FATAL_FAILURE(exchange(GET_DPI));
    // Both allowed exchanges finish in full; the mouse is gone from the write of the third.
    EXPECT_EQ(send(GET_DPI), -1);
    EXPECT_EQ(error(), "ioctl (SFEATURE): No such device");
}

TEST(BusFaults, InitAndEnumerationFailUntilCleared) {
    reset();
    add_mouse(config(0x007c));
    set_init_fails(true);
    set_enumerate_fails(true);
    EXPECT_EQ(hid_init(), -1);
    EXPECT_NE(narrow(hid_error(nullptr)), "Success");
    EXPECT_EQ(hid_enumerate(0, 0), nullptr);
    // A null list can also mean that no device was found, so the recorded result is checked too.
    EXPECT_EQ(traffic().back().result, -1);

    set_init_fails(false);
    set_enumerate_fails(false);
    EXPECT_EQ(hid_init(), 0);
    hid_device_info* list = hid_enumerate(0, 0);
    EXPECT_NE(list, nullptr);
    hid_free_enumeration(list);
}

}  // namespace
}  // namespace hidsim::test

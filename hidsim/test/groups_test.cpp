// A mouse's command groups: the transaction ids each answers, the groups
// and LEDs it lacks, and a mouse asleep behind its receiver.
#include <gtest/gtest.h>
#include <hidapi.h>

#include <chrono>

#include "bus_fixture.hpp"

namespace hidsim::test {
namespace {

// These statuses separate two refusals. A command sent with a transaction id its group doesn't
// list gets TIMEOUT; one whose group or LED the mouse lacks gets NOT_SUPPORTED. In neither case
// may a set change the state.
constexpr std::uint8_t SUCCESS = 0x02;
constexpr std::uint8_t TIMEOUT = 0x04;
constexpr std::uint8_t NOT_SUPPORTED = 0x05;

// configure alters the open mouse's config just before the request is sent. Where a request in the
// table has a fifth value, that is its transaction id.
struct GroupCase {
    const char* name;
    void (*configure)(MouseConfig&);
    Request request;
    std::uint8_t status;
    bool changes_state;  // for a set: whether the mouse took it
};

const GroupCase GROUP_CASES[] = {
    {"every_id_by_default", [](MouseConfig&) {}, Request(0x00, 0x81, 0x02, {}, 0x08), SUCCESS, false},
    {"listed_id_answers",
     [](MouseConfig& c) {
         // With two ids listed, either one is accepted; the request uses the second, 0x3f.
         c.transaction_ids[Group::Dpi] = {0x1f, 0x3f};
     },
     Request(0x04, 0x85, 0x07, {0x01}, 0x3f), SUCCESS, false},
    {"other_id_times_out", [](MouseConfig& c) { c.transaction_ids[Group::Dpi] = {0x1f}; },
     Request(0x04, 0x85, 0x07, {0x01}, 0x3f), TIMEOUT, false},
    {"other_id_set_changes_nothing", [](MouseConfig& c) { c.transaction_ids[Group::Dpi] = {0x1f}; },
     Request(0x04, 0x05, 0x07, {0x01, 0x06, 0x40, 0x06, 0x40}, 0xff), TIMEOUT, false},
    {"listed_id_set_changes_state", [](MouseConfig& c) { c.transaction_ids[Group::Dpi] = {0xff}; },
     Request(0x04, 0x05, 0x07, {0x01, 0x06, 0x40, 0x06, 0x40}, 0xff), SUCCESS, true},
    {"ids_of_another_group_do_not_apply", [](MouseConfig& c) { c.transaction_ids[Group::Lighting] = {0x3f}; },
     Request(0x00, 0x85, 0x01, {}, 0x1f), SUCCESS, false},
    {"serial_is_its_own_group", [](MouseConfig& c) { c.transaction_ids[Group::Firmware] = {0x1f}; },
     Request(0x00, 0x82, 0x16, {}, 0x08), SUCCESS, false},
    {"idle_apart_from_battery", [](MouseConfig& c) { c.transaction_ids[Group::Battery] = {0x1f}; },
     Request(0x07, 0x83, 0x02, {}, 0xff), SUCCESS, false},
    {"absent_group_not_supported", [](MouseConfig& c) { c.absent_groups = {Group::Battery}; },
     Request(0x07, 0x80, 0x02, {}, 0x1f), NOT_SUPPORTED, false},
    {"absent_group_other_id_still_times_out",
     [](MouseConfig& c) {
         c.absent_groups = {Group::Battery};
         // The transaction id is checked before the absent group: 0xff is not in {0x1f}, so the
         // reply is TIMEOUT although Battery is also absent.
         c.transaction_ids[Group::Battery] = {0x1f};
     },
     Request(0x07, 0x80, 0x02, {}, 0xff), TIMEOUT, false},
    {"led_it_has",
     [](MouseConfig& c) {
         // The outer braces fill the optional and the inner ones the set. The LED is the request's
         // second argument, here 0x01, which the set contains.
         c.led_ids = {{0x04, 0x01}};
     },
     Request(0x0f, 0x84, 0x03, {0x01, 0x01}), SUCCESS, false},
    {"led_it_lacks",
     [](MouseConfig& c) {
         c.led_ids = {{0x04, 0x01}};
     },
     Request(0x0f, 0x84, 0x03, {0x01, 0x10}), NOT_SUPPORTED, false},
    {"brightness_set_on_led_it_lacks_changes_nothing", [](MouseConfig& c) { c.led_ids = {{0x04}}; },
     Request(0x0f, 0x04, 0x03, {0x01, 0x10, 0x40}), NOT_SUPPORTED, false},
};

class Groups : public OpenMouse, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(Groups, AnswerWithTheGroupsStatus) {
    const GroupCase& c = GetParam();
    c.configure(mouse(handle));
    // This must be a copy: state() gives access to the live state, and a reference would always
    // compare equal to itself.
    const MouseState before = state();
    exchange(c.request);
    // Offset 0 is the report id, so the status is at 1, the transaction id at 2, and the class and
    // command at 7 and 8.
    EXPECT_EQ(reply[1], c.status);
    EXPECT_EQ(reply[2], c.request.transaction_id) << "the header is echoed";
    EXPECT_EQ(reply[7], c.request.command_class);
    EXPECT_EQ(reply[8], c.request.command_id);
    // The sets in the table touch only DPI and brightness, so comparing these two is enough. A row
    // that sets something else needs its field added here.
    const bool changed = state().dpi_x != before.dpi_x || state().brightness != before.brightness;
    EXPECT_EQ(changed, c.changes_state);
}

INSTANTIATE_TEST_SUITE_P(Mouse, Groups, ::testing::ValuesIn(GROUP_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GroupOf, SortsEachCommandTheMouseKnows) {
    EXPECT_EQ(group_of(0x00, 0x81), Group::Firmware);
    // Class alone doesn't decide the group: class 0x00 is split between Firmware, Serial and
    // Polling by command id.
    EXPECT_EQ(group_of(0x00, 0x82), Group::Serial);
    EXPECT_EQ(group_of(0x00, 0x85), Group::Polling);
    // A get and its set differ only in the 0x80 bit, 0x85 and 0x05 here, and belong to the same
    // group.
    EXPECT_EQ(group_of(0x00, 0x05), Group::Polling);
    EXPECT_EQ(group_of(0x04, 0x86), Group::Dpi);
    EXPECT_EQ(group_of(0x07, 0x83), Group::Idle);
    EXPECT_EQ(group_of(0x07, 0x03), Group::Idle);
    EXPECT_EQ(group_of(0x07, 0x81), Group::Battery);
    EXPECT_EQ(group_of(0x0f, 0x02), Group::Lighting);
    // An unknown command in a known class has no group, and neither does a command of an unknown
    // class, as the next line shows.
    EXPECT_EQ(group_of(0x00, 0x99), std::nullopt);
    EXPECT_EQ(group_of(0x02, 0x81), std::nullopt);
}

// Asleep: every read is busy with the request, however long the caller waits.
TEST_F(OpenMouse, AnAsleepMouseAnswersEveryReadBusy) {
    mouse(handle).asleep = true;
    ASSERT_EQ(send(Request(0x00, 0x81, 0x02)), 91);
    // One write is followed by several reads, because a caller polls for the answer without
    // sending the request again. The count of three only shows that the busy reply repeats.
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(read(), 91);
        EXPECT_EQ(reply[1], 0x01);
        EXPECT_EQ(reply[7], 0x00);
        // The busy reply carries the request's class and command, so a caller can match it to what
        // was sent.
        EXPECT_EQ(reply[8], 0x81);
    }
    mouse(handle).asleep = false;
    // The request is sent afresh after waking, so this doesn't show what becomes of the one
    // written while asleep.
    exchange(Request(0x00, 0x81, 0x02));
    EXPECT_EQ(reply[1], SUCCESS) << "awake again, it answers";
}

// The product string it is listed with.
TEST(Enumerate, ListsTheMousesProductString) {
    reset();
    add_mouse(config(0x00e0, [](MouseConfig& c) { c.product = L"Razer New Mouse"; }));
    hid_device_info* list = hid_enumerate(0, 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(narrow(list->product_string), "Razer New Mouse");
    hid_free_enumeration(list);
    // There is no fixture here to clean up, so the test takes its mouse off the bus itself.
    reset();
}

}  // namespace
}  // namespace hidsim::test

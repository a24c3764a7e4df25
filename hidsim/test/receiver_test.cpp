// A receiver answers late: until the mouse's answer is ready, reads return
// a busy reply or the reply to the previous command.
#include <gtest/gtest.h>
#include <hidapi.h>

#include <chrono>
#include <thread>

#include "bus_fixture.hpp"

namespace hidsim::test {
namespace {

using test::PrintTo;
using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using Late = Receiver::Late;

constexpr auto NEVER = 1h;

// Battery level 0x80 answered to a get battery level request.
const Request BATTERY{0x07, 0x80, 2};
// Firmware 1.2, the command before it.
const Request FIRMWARE{0x00, 0x81, 2};

Buffer with_checksum(Buffer buffer) {
    buffer[89] = 0;
    for (std::size_t i = 3; i < 89; ++i) buffer[89] ^= buffer[i];
    return buffer;
}

// Busy: the request's header with status 0x01, no arguments, a valid checksum.
Buffer busy_reply(const Request& request) {
    Buffer busy =
        encode({request.command_class, request.command_id, request.data_size, {}, request.transaction_id});
    busy[1] = 0x01;
    return with_checksum(busy);
}

class ReceiverTest : public OpenMouse {
protected:
    void SetUp() override {
        OpenMouse::SetUp();
        state().battery_level = 0x80;
    }

    // The reply a wired mouse gives, read before the receiver is set.
    Buffer wired_reply(const Request& request) {
        EXPECT_NO_FATAL_FAILURE(exchange(request));
        return reply;
    }

    // Sends `request` and reads `count` times; returns each reply.
    std::vector<Buffer> send_and_read(const Request& request, int count) {
        std::vector<Buffer> replies;
        EXPECT_EQ(send(request), 91) << error();
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(read(), 91) << error();
            replies.push_back(reply);
        }
        return replies;
    }
};

struct LateCase {
    const char* name;
    Late late;
    int late_reads;
    std::chrono::nanoseconds delay;
    int late_count;  // how many of five reads are late
};

const LateCase LATE_CASES[] = {
    {"wired", Late::Busy, 0, 0ns, 0},
    {"busy_for_two_reads", Late::Busy, 2, 0ns, 2},
    {"stale_for_three_reads", Late::Stale, 3, 0ns, 3},
    {"busy_until_a_delay_far_off", Late::Busy, 0, NEVER, 5},
    {"stale_until_a_delay_far_off", Late::Stale, 0, NEVER, 5},
    {"reads_count_even_with_a_past_delay", Late::Busy, 1, 1ns, 1},
};

class LateReplies : public ReceiverTest, public ::testing::WithParamInterface<LateCase> {};

TEST_P(LateReplies, ComeFirstThenTheRealOne) {
    const LateCase& c = GetParam();
    // Both replies as a wired mouse gives them, then the same again through the receiver.
    const Buffer firmware = wired_reply(FIRMWARE);
    const Buffer battery = wired_reply(BATTERY);
    ASSERT_NO_FATAL_FAILURE(exchange(FIRMWARE));
    mouse(handle).receiver = Receiver{.delay = c.delay, .late_reads = c.late_reads, .late = c.late};

    const auto replies = send_and_read(BATTERY, 5);
    const Buffer late = c.late == Late::Busy ? busy_reply(BATTERY) : firmware;
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(replies[static_cast<std::size_t>(i)], i < c.late_count ? late : battery)
            << "read " << i + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Receivers, LateReplies, ::testing::ValuesIn(LATE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReceiverTest, TheAnswerIsReadyOnceTheDelayHasPassedSinceTheWrite) {
    const Buffer battery = wired_reply(BATTERY);
    mouse(handle).receiver = Receiver{.delay = 20ms, .late_reads = 0, .late = Late::Busy};
    ASSERT_EQ(send(BATTERY), 91);
    std::this_thread::sleep_for(20ms);
    ASSERT_EQ(read(), 91);
    EXPECT_EQ(reply, battery);
}

TEST_F(ReceiverTest, EachWriteStartsTheWaitAgain) {
    const Buffer battery = wired_reply(BATTERY);
    mouse(handle).receiver = Receiver{.delay = 0ns, .late_reads = 1, .late = Late::Busy};
    EXPECT_EQ(send_and_read(BATTERY, 2), (std::vector<Buffer>{busy_reply(BATTERY), battery}));
    EXPECT_EQ(send_and_read(BATTERY, 2), (std::vector<Buffer>{busy_reply(BATTERY), battery}));
}

TEST_F(ReceiverTest, StaleBeforeAnyCommandIsAnEmptyReport) {
    mouse(handle).receiver = Receiver{.delay = NEVER, .late_reads = 0, .late = Late::Stale};
    const auto replies = send_and_read(BATTERY, 1);
    EXPECT_EQ(replies.at(0), Buffer{});
}

// Faults shape the mouse's answer, not what the receiver says meanwhile.
TEST_F(ReceiverTest, FaultsShapeOnlyTheRealReply) {
    mouse(handle).faults.status = 0x03;
    mouse(handle).faults.reply_args = Bytes{0x11, 0x22};
    mouse(handle).receiver = Receiver{.delay = 0ns, .late_reads = 1, .late = Late::Busy};
    const auto replies = send_and_read(BATTERY, 2);
    EXPECT_EQ(replies[0], busy_reply(BATTERY));
    EXPECT_EQ(replies[1][1], 0x03);
    EXPECT_EQ(replies[1][9], 0x11);
    EXPECT_EQ(replies[1][10], 0x22);
}

// A set takes effect when the mouse gets it; only its reply is late.
TEST_F(ReceiverTest, ASetChangesTheStateAtOnce) {
    mouse(handle).receiver = Receiver{.delay = NEVER, .late_reads = 0, .late = Late::Busy};
    const auto replies = send_and_read({0x07, 0x03, 2, {0x01, 0x2c}}, 1);
    EXPECT_EQ(replies.at(0)[1], 0x01);
    EXPECT_EQ(state().idle_seconds, 300);
    ASSERT_EQ(send({0x07, 0x03, 2, {0x02, 0x58}}), 91);
    EXPECT_EQ(state().idle_seconds, 600);
}

// Late reads are reads: they count towards unplug_after.
TEST_F(ReceiverTest, LateReadsCountTowardsUnplugAfter) {
    mouse(handle).receiver = Receiver{.delay = NEVER, .late_reads = 0, .late = Late::Busy};
    mouse(handle).unplug_after = 2;
    ASSERT_EQ(send(BATTERY), 91);
    EXPECT_EQ(read(), 91);
    EXPECT_EQ(read(), 91);
    EXPECT_EQ(read(), -1);
    EXPECT_EQ(error(), "ioctl (GFEATURE): No such device");
}

}  // namespace
}  // namespace hidsim::test

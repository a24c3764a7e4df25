// Report framing, HidContext and Transport, the latter two through hidsim.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <regex>
#include <span>
#include <string>
#include <vector>

#include "hidsim/hidsim.hpp"
#include "log_capture.hpp"
#include "vexil/hid.hpp"

namespace vexil {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Failed table cases print by name rather than as raw bytes.
template <typename Case>
requires requires(const Case& c) { c.name; }
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
using Kind = hidsim::Traffic::Kind;

constexpr std::uint16_t PID = 0x00a3;

Bytes as_bytes(const std::array<std::uint8_t, FEATURE_REPORT_SIZE>& buffer) {
    return {buffer.begin(), buffer.end()};
}

Report request(std::uint8_t command_class, std::uint8_t command_id, std::uint8_t data_size,
               std::uint8_t transaction_id = 0x1f) {
    Report r;
    r.transaction_id = transaction_id;
    r.data_size = data_size;
    r.command_class = command_class;
    r.command_id = command_id;
    return r;
}

// ---------------------------------------------------------------------------
// Framing

TEST(ReportFrame, EncodesTheWorkedExample) {
    Bytes expected = {0x00, 0x00, 0x3f, 0x00, 0x00, 0x00, 0x02, 0x07, 0x83};
    expected.resize(9 + 80, 0x00);
    expected.push_back(0x86);
    expected.push_back(0x00);
    EXPECT_EQ(as_bytes(encode_report(request(0x07, 0x83, 2, 0x3f))), expected);
}

TEST(ReportFrame, EncodesEveryFieldAndAllEightyArguments) {
    Report r = request(0x0f, 0x04, 3, 0x3f);
    r.status = 0x02;
    r.remaining_packets = 0x0102;
    r.protocol_type = 0x04;
    r.args[0] = 0x01;
    r.args[1] = 0x05;
    r.args[2] = 0xff;
    r.args[79] = 0x80;  // beyond data_size: still sent and still summed

    Bytes expected = {0x00, 0x02, 0x3f, 0x01, 0x02, 0x04, 0x03, 0x0f, 0x04, 0x01, 0x05, 0xff};
    expected.resize(1 + 8 + 79, 0x00);
    expected.push_back(0x80);
    expected.push_back(0x74);  // 01^02^04^03^0f^04^01^05^ff^80
    expected.push_back(0x00);
    EXPECT_EQ(as_bytes(encode_report(r)), expected);
    EXPECT_EQ(report_checksum(r), 0x74);
}

struct ChecksumCase {
    const char* name;
    std::uint8_t status;
    std::uint8_t transaction_id;
};

class Checksum : public testing::TestWithParam<ChecksumCase> {};

// Status and transaction id are outside the checksummed range.
TEST_P(Checksum, IgnoresStatusAndTransactionId) {
    Report r = request(0x00, 0x85, 1, GetParam().transaction_id);
    r.status = GetParam().status;
    EXPECT_EQ(report_checksum(r), 0x84);
    EXPECT_EQ(encode_report(r)[89], 0x84);
}

INSTANTIATE_TEST_SUITE_P(StatusAndTransaction, Checksum,
                         testing::Values(ChecksumCase{"Zero", 0x00, 0x00},
                                         ChecksumCase{"Typical", 0x02, 0x1f},
                                         ChecksumCase{"AllOnes", 0xff, 0xff}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReportFrame, DecodesFieldsAndIgnoresChecksumAndReserved) {
    std::array<std::uint8_t, REPORT_SIZE> bytes{};
    const Bytes header = {0x01, 0x3f, 0xab, 0xcd, 0x07, 0x02, 0x07, 0x80};
    std::ranges::copy(header, bytes.begin());
    bytes[8] = 0x11;
    bytes[8 + 79] = 0x99;
    bytes[88] = 0x5a;  // wrong checksum
    bytes[89] = 0xee;  // non-zero reserved byte

    Report expected = request(0x07, 0x80, 2, 0x3f);
    expected.status = 0x01;
    expected.remaining_packets = 0xabcd;
    expected.protocol_type = 0x07;
    expected.args[0] = 0x11;
    expected.args[79] = 0x99;
    EXPECT_EQ(decode_report(bytes), expected);
}

TEST(ReportFrame, DecodeUndoesEncode) {
    Report r = request(0x04, 0x86, 0x50, 0xff);
    r.remaining_packets = 0xfffe;
    for (std::size_t i = 0; i < r.args.size(); ++i) r.args[i] = static_cast<std::uint8_t>(i * 3 + 1);
    const auto buffer = encode_report(r);
    EXPECT_EQ(decode_report(std::span(buffer).subspan<1>()), r);
}

// ---------------------------------------------------------------------------
// HidContext

hidsim::MouseConfig mouse_config(std::uint16_t product_id, std::vector<int> interfaces = {0}) {
    hidsim::MouseConfig config;
    config.product_id = product_id;
    config.interfaces = std::move(interfaces);
    return config;
}

class HidContextTest : public testing::Test {
protected:
    void SetUp() override { hidsim::reset(); }
    void TearDown() override { hidsim::reset(); }
};

TEST_F(HidContextTest, RefreshListsEveryInterfaceInBusOrder) {
    auto first = mouse_config(0x00a3, {1, 0});
    first.serial_number = L"PM1";
    hidsim::add_mouse(first);
    auto second = mouse_config(0x0084);
    second.vendor_id = 0x046d;
    second.path = "/dev/other";
    hidsim::add_mouse(second);

    auto context = HidContext::create();
    ASSERT_TRUE(context.has_value()) << context.error().message();
    context->refresh_device_list();
    const auto devices = context->devices();
    ASSERT_EQ(devices.size(), 3U);
    EXPECT_EQ(devices[0].vendor_id, 0x1532);
    EXPECT_EQ(devices[0].product_id, 0x00a3);
    EXPECT_EQ(devices[0].interface_number, 1);
    EXPECT_EQ(devices[0].path, "/dev/hidsim0.1");
    EXPECT_EQ(devices[0].serial_number, std::wstring(L"PM1"));
    EXPECT_EQ(devices[1].interface_number, 0);
    EXPECT_EQ(devices[1].path, "/dev/hidsim0.0");
    EXPECT_EQ(devices[2].vendor_id, 0x046d);
    EXPECT_EQ(devices[2].product_id, 0x0084);
    EXPECT_EQ(devices[2].path, "/dev/other");
}

TEST_F(HidContextTest, CreateOnlyInitialisesAndListsNothing) {
    hidsim::add_mouse(mouse_config(0x00a3));
    const auto context = HidContext::create();
    ASSERT_TRUE(context.has_value());
    EXPECT_TRUE(context->devices().empty());
    EXPECT_TRUE(hidsim::traffic().empty()) << "creating a context must not enumerate";
    EXPECT_TRUE(hidsim::library_initialised());
}

// hidapi is one library per process: it stays initialised while any context
// holds it, whichever order they go in.
TEST_F(HidContextTest, TheLastOwnerReleasesTheLibrary) {
    {
        auto first = HidContext::create();
        ASSERT_TRUE(first.has_value());
        {
            auto second = HidContext::create();
            ASSERT_TRUE(second.has_value());
        }
        EXPECT_TRUE(hidsim::library_initialised()) << "destroying one context closed hidapi under another";
        hidsim::add_mouse(mouse_config(0x00a3));
        first->refresh_device_list();
        EXPECT_TRUE(Transport::open(*first, 0x1532, 0x00a3, -1).has_value());
    }
    EXPECT_FALSE(hidsim::library_initialised()) << "the last owner must release hidapi";
}

TEST_F(HidContextTest, MovesKeepOneOwnershipEach) {
    auto a = HidContext::create();
    auto b = HidContext::create();
    ASSERT_TRUE(a.has_value() && b.has_value());
    {
        HidContext moved(std::move(*a));  // a no longer owns
        *a = std::move(*b);               // a takes b's ownership back
    }
    EXPECT_TRUE(hidsim::library_initialised()) << "a still owns the library";
    *b = std::move(*a);  // a moved-from context assigned over another: one owner is left
    EXPECT_TRUE(hidsim::library_initialised());
    { HidContext last(std::move(*b)); }
    EXPECT_FALSE(hidsim::library_initialised());
}

TEST_F(HidContextTest, CreateFailsWhenTheLibraryDoesNotInitialise) {
    hidsim::set_init_fails(true);
    const auto context = HidContext::create();
    ASSERT_FALSE(context.has_value());
    EXPECT_EQ(context.error().kind(), ErrorKind::Hid);
    EXPECT_FALSE(context.error().hid_description().empty());
}

TEST_F(HidContextTest, RefreshReplacesTheListAndAFailedEnumerationEmptiesIt) {
    hidsim::add_mouse(mouse_config(0x00a3));
    auto context = HidContext::create();
    ASSERT_TRUE(context.has_value());
    context->refresh_device_list();
    ASSERT_EQ(context->devices().size(), 1U);

    const auto second = hidsim::add_mouse(mouse_config(0x0084));
    EXPECT_EQ(context->devices().size(), 1U);  // the list is a cache
    context->refresh_device_list();
    ASSERT_EQ(context->devices().size(), 2U);
    EXPECT_EQ(context->devices()[1].product_id, 0x0084);

    hidsim::unplug(second);
    context->refresh_device_list();
    EXPECT_EQ(context->devices().size(), 1U);

    hidsim::set_enumerate_fails(true);
    context->refresh_device_list();
    EXPECT_TRUE(context->devices().empty());
}

TEST_F(HidContextTest, MovingCarriesTheList) {
    hidsim::add_mouse(mouse_config(0x00a3));
    auto created = HidContext::create();
    ASSERT_TRUE(created.has_value());
    created->refresh_device_list();
    HidContext moved(std::move(*created));
    ASSERT_EQ(moved.devices().size(), 1U);

    auto other = HidContext::create();
    ASSERT_TRUE(other.has_value());
    hidsim::add_mouse(mouse_config(0x0084));
    other->refresh_device_list();
    moved = std::move(*other);
    EXPECT_EQ(moved.devices().size(), 2U);
    // The moved-to context still reaches the library.
    EXPECT_TRUE(Transport::open(moved, 0x1532, 0x0084, -1).has_value());
}

// ---------------------------------------------------------------------------
// Transport::open

class OpenTest : public testing::Test {
protected:
    void SetUp() override { hidsim::reset(); }
    void TearDown() override { hidsim::reset(); }

    HidContext context() {
        auto created = HidContext::create();
        EXPECT_TRUE(created.has_value());
        created->refresh_device_list();
        return std::move(*created);
    }

    // Paths of the opens that reached the bus.
    static std::vector<std::string> opened_paths() {
        std::vector<std::string> paths;
        for (const auto& t : hidsim::traffic()) {
            if (t.kind == Kind::Open) paths.push_back(t.path);
        }
        return paths;
    }
};

struct InterfaceCase {
    const char* name;
    int interface;
    std::optional<std::string> path;  // nullopt: NotFound
};

class OpenInterface : public OpenTest, public testing::WithParamInterface<InterfaceCase> {};

TEST_P(OpenInterface, TakesTheFirstListedMatch) {
    hidsim::add_mouse(mouse_config(0x0084));  // another model first in the list
    hidsim::add_mouse(mouse_config(PID, {2, 0, 1}));
    const auto api = context();
    const auto transport = Transport::open(api, 0x1532, PID, GetParam().interface);
    if (GetParam().path) {
        ASSERT_TRUE(transport.has_value()) << transport.error().message();
        EXPECT_EQ(transport->delay(), std::chrono::microseconds(800));
        EXPECT_EQ(opened_paths(), std::vector<std::string>{*GetParam().path});
    } else {
        ASSERT_FALSE(transport.has_value());
        EXPECT_EQ(transport.error(), DeviceError::not_found(0x1532, PID));
        EXPECT_TRUE(opened_paths().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Interfaces, OpenInterface,
                         testing::Values(InterfaceCase{"AnyTakesFirstEntry", -1, "/dev/hidsim1.2"},
                                         InterfaceCase{"Zero", 0, "/dev/hidsim1.0"},
                                         InterfaceCase{"One", 1, "/dev/hidsim1.1"},
                                         InterfaceCase{"Absent", 3, std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OpenTest, NotFoundUsesTheCachedListAndLogsNothing) {
    LogCapture log;
    auto api = context();  // empty bus
    hidsim::add_mouse(mouse_config(PID));
    const auto transport = Transport::open(api, 0x1532, PID, -1);  // not refreshed
    ASSERT_FALSE(transport.has_value());
    EXPECT_EQ(transport.error().message(), "no Razer device with VID:PID 1532:00a3 found on this system");
    EXPECT_TRUE(opened_paths().empty());
    EXPECT_TRUE(log.lines().empty());

    api.refresh_device_list();
    EXPECT_TRUE(Transport::open(api, 0x1532, PID, -1).has_value());
    EXPECT_FALSE(Transport::open(api, 0x1532, 0x0084, -1).has_value());
    EXPECT_FALSE(Transport::open(api, 0x1533, PID, -1).has_value());
}

// The lines about the opening itself. Whether a unit can be locked, and the
// note when it cannot, differ by platform; exchange_lock_test covers them.
std::vector<std::string> opening_lines(std::vector<std::string> lines) {
    std::erase_if(lines, [](const std::string& line) { return line.starts_with("debug no exchange lock"); });
    return lines;
}

TEST_F(OpenTest, EntryWithoutPathOpensByIdsAndSerial) {
    auto with_path = mouse_config(PID, {0});
    with_path.serial_number = L"FIRST";
    hidsim::add_mouse(with_path);
    auto without_path = mouse_config(PID, {1});
    without_path.serial_number = L"SECOND";
    without_path.enumerate_without_path = true;
    const auto second = hidsim::add_mouse(without_path);

    LogCapture log;
    const auto api = context();
    const auto transport = Transport::open(api, 0x1532, PID, 1);
    ASSERT_TRUE(transport.has_value()) << transport.error().message();
    // The serial number picks the second mouse, which hid_open(vid, pid, NULL) would not.
    const auto& traffic = hidsim::traffic();
    const auto open = std::ranges::find(traffic, Kind::Open, &hidsim::Traffic::kind);
    ASSERT_NE(open, traffic.end());
    EXPECT_EQ(open->mouse, second);
    EXPECT_EQ(opening_lines(log.lines()),
              std::vector<std::string>{R"(debug opening Razer device 1532:00a3 interface 1 path "")"});
}

TEST_F(OpenTest, LogsTheChosenEntryWithItsPathEscaped) {
    auto config = mouse_config(PID, {2});
    config.path = "/dev/a\"b\\c\td\x01";
    hidsim::add_mouse(config);
    LogCapture log;
    const auto api = context();
    ASSERT_TRUE(Transport::open(api, 0x1532, PID, -1).has_value());
    EXPECT_EQ(opening_lines(log.lines()),
              std::vector<std::string>{
                  R"(debug opening Razer device 1532:00a3 interface 2 path "/dev/a\"b\\c\td\x01")"});
}

struct OpenFailureCase {
    const char* name;
    std::string open_error;
    DeviceError error;
};

class OpenFailure : public OpenTest, public testing::WithParamInterface<OpenFailureCase> {};

TEST_P(OpenFailure, IsClassified) {
    const auto mouse = hidsim::add_mouse(mouse_config(PID));
    hidsim::mouse(mouse).faults.open_error = GetParam().open_error;
    const auto api = context();
    const auto transport = Transport::open(api, 0x1532, PID, 0);
    ASSERT_FALSE(transport.has_value());
    EXPECT_EQ(transport.error(), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, OpenFailure,
    testing::Values(OpenFailureCase{"Permission", "Permission denied", DeviceError::permission_denied()},
                    OpenFailureCase{"Gone", "No such device", DeviceError::disconnected()},
                    OpenFailureCase{
                        "Busy", "Device or resource busy",
                        DeviceError::hid("Failed to open a device with path '/dev/hidsim0': Device "
                                         "or resource busy")},
                    // hidsim widens its texts one byte per character, so these
                    // Latin-1 bytes reach hidapi's wide text as U+00E8 and U+00E9,
                    // which the message must carry as UTF-8.
                    OpenFailureCase{"NonAsciiText", "Acc\xe8s refus\xe9",
                                    DeviceError::hid("Failed to open a device with path '/dev/hidsim0': "
                                                     "Acc\xc3\xa8s refus\xc3\xa9")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OpenTest, UnpluggedSinceTheRefreshIsDisconnected) {
    const auto mouse = hidsim::add_mouse(mouse_config(PID));
    const auto api = context();
    hidsim::unplug(mouse);
    const auto transport = Transport::open(api, 0x1532, PID, 0);
    ASSERT_FALSE(transport.has_value());
    EXPECT_EQ(transport.error(), DeviceError::disconnected());
}

// ---------------------------------------------------------------------------
// Transport::transact

class TransactTest : public testing::Test {
protected:
    void SetUp() override {
        hidsim::reset();
        mouse_ = hidsim::add_mouse(mouse_config(PID));
        auto api = HidContext::create();
        ASSERT_TRUE(api.has_value());
        api_.emplace(std::move(*api));
        api_->refresh_device_list();
        auto transport = Transport::open(*api_, 0x1532, PID, 0);
        ASSERT_TRUE(transport.has_value()) << transport.error().message();
        transport_.emplace(std::move(*transport));
        hidsim::clear_traffic();
    }
    void TearDown() override {
        transport_.reset();
        api_.reset();
        hidsim::reset();
    }

    hidsim::Faults& faults() { return hidsim::mouse(mouse_).faults; }

    static std::vector<Kind> kinds() {
        std::vector<Kind> kinds;
        for (const auto& t : hidsim::traffic()) kinds.push_back(t.kind);
        return kinds;
    }

    hidsim::MouseHandle mouse_ = -1;
    std::optional<HidContext> api_;
    std::optional<Transport> transport_;
};

// Get battery level: the mouse answers level 0xff in argument byte 1.
const Report BATTERY = request(0x07, 0x80, 2);

TEST_F(TransactTest, WritesTheEncodedRequestThenReadsTheReply) {
    hidsim::mouse(mouse_).state.battery_level = 0x80;
    const auto reply = transport_->transact(BATTERY);
    ASSERT_TRUE(reply.has_value()) << reply.error().message();
    EXPECT_EQ(reply->status, 0x02);
    EXPECT_EQ(reply->command_class, 0x07);
    EXPECT_EQ(reply->command_id, 0x80);
    EXPECT_EQ(reply->args[1], 0x80);

    EXPECT_EQ(kinds(), (std::vector<Kind>{Kind::Write, Kind::Read}));
    EXPECT_EQ(hidsim::written_reports(mouse_), std::vector<Bytes>{as_bytes(encode_report(BATTERY))});
    // The read asked for 91 bytes (hidsim refuses any other size) into a buffer led by report id 0.
    EXPECT_EQ(hidsim::traffic()[1].result, 91);
}

TEST_F(TransactTest, NinetyAndNinetyOneByteRepliesDecodeAlike) {
    faults().read_length = 91;
    const auto with_id = transport_->transact(BATTERY);
    faults().read_length = 90;
    const auto without_id = transport_->transact(BATTERY);
    ASSERT_TRUE(with_id.has_value()) << with_id.error().message();
    ASSERT_TRUE(without_id.has_value()) << without_id.error().message();
    EXPECT_EQ(*with_id, *without_id);
    EXPECT_EQ(without_id->args[1], 0xff);
}

TEST_F(TransactTest, EchoesANonZeroRemainingPacketsWord) {
    Report r = BATTERY;
    r.remaining_packets = 0x0102;
    const auto reply = transport_->transact(r);
    ASSERT_TRUE(reply.has_value()) << reply.error().message();
    EXPECT_EQ(reply->remaining_packets, 0x0102);
}

TEST_F(TransactTest, StaysUsableAfterAnError) {
    faults().status = 0x03;
    EXPECT_FALSE(transport_->transact(BATTERY).has_value());
    faults().status.reset();
    EXPECT_TRUE(transport_->transact(BATTERY).has_value());
}

// How many reads follow the write.
enum class Reads {
    None,           // the write failed
    One,            // the first reply is final, or the read failed
    UntilDeadline,  // never final: re-read until 500 ms after the write
};

// Re-reads start 1 ms after the first read (which comes 800 us after the
// write), the pauses double up to 16 ms, and none starts at or past 500 ms:
// at most 35 re-reads fit.
constexpr std::size_t MAX_READS = 36;

struct ReplyCase {
    const char* name;
    hidsim::Faults faults;
    std::optional<DeviceError> error;  // nullopt: success
    Reads reads = Reads::One;
};

hidsim::Faults with(auto setter) {
    hidsim::Faults f;
    setter(f);
    return f;
}

class TransactReply : public TransactTest, public testing::WithParamInterface<ReplyCase> {};

TEST_P(TransactReply, EndsAsExpected) {
    faults() = GetParam().faults;
    const auto reply = transport_->transact(BATTERY);
    if (GetParam().error) {
        ASSERT_FALSE(reply.has_value());
        EXPECT_EQ(reply.error(), *GetParam().error) << reply.error().message();
    } else {
        EXPECT_TRUE(reply.has_value()) << reply.error().message();
    }
    // One write, never resent. A failed write returns at once: no read
    // follows; a failed or final read ends the exchange.
    const auto traffic = kinds();
    ASSERT_FALSE(traffic.empty());
    EXPECT_EQ(traffic.front(), Kind::Write);
    EXPECT_EQ(std::ranges::count(traffic, Kind::Write), 1);
    const auto reads = static_cast<std::size_t>(std::ranges::count(traffic, Kind::Read));
    switch (GetParam().reads) {
        case Reads::None:
            EXPECT_EQ(reads, 0U);
            break;
        case Reads::One:
            EXPECT_EQ(reads, 1U);
            break;
        case Reads::UntilDeadline:
            EXPECT_GE(reads, 2U);
            EXPECT_LE(reads, MAX_READS);
            break;
    }
}

constexpr auto UNTIL_DEADLINE = Reads::UntilDeadline;

const ReplyCase REPLY_CASES[] = {
    // Statuses. Unprocessed (0x00) and busy (0x01) replies are read again.
    // Never final: re-read until the deadline, then a timeout, not a success.
    {"Status00", with([](auto& f) { f.status = 0x00; }), DeviceError::deadline_passed(), UNTIL_DEADLINE},
    {"Status01", with([](auto& f) { f.status = 0x01; }), DeviceError::deadline_passed(), UNTIL_DEADLINE},
    {"Status02", with([](auto& f) { f.status = 0x02; }), std::nullopt},
    {"Status03Failed", with([](auto& f) { f.status = 0x03; }), DeviceError::command_failed()},
    {"Status04Timeout", with([](auto& f) { f.status = 0x04; }), DeviceError::command_timeout()},
    {"Status05NotSupported", with([](auto& f) { f.status = 0x05; }), DeviceError::not_supported()},
    {"Status06", with([](auto& f) { f.status = 0x06; }), DeviceError::unknown_status(0x06)},
    {"Status07", with([](auto& f) { f.status = 0x07; }), DeviceError::unknown_status(0x07)},
    {"StatusFf", with([](auto& f) { f.status = 0xff; }), DeviceError::unknown_status(0xff)},
    // Echo check, before the status. Another request's echo is read again
    // as a stale reply; still so at the deadline, it is a mismatch.
    {"OtherClass", with([](auto& f) { f.reply_class = 0x00; }), DeviceError::response_mismatch(),
     UNTIL_DEADLINE},
    {"OtherId", with([](auto& f) { f.reply_id = 0x84; }), DeviceError::response_mismatch(), UNTIL_DEADLINE},
    {"OtherRemaining", with([](auto& f) { f.reply_remaining = 0x0001; }), DeviceError::response_mismatch(),
     UNTIL_DEADLINE},
    {"OtherRemainingHighByte", with([](auto& f) { f.reply_remaining = 0x0100; }),
     DeviceError::response_mismatch(), UNTIL_DEADLINE},
    {"MismatchBeatsNotSupported", with([](auto& f) {
         f.reply_id = 0x81;
         f.status = 0x05;
     }),
     DeviceError::response_mismatch(), UNTIL_DEADLINE},
    // Fields that are never compared.
    {"OtherTransactionId", with([](auto& f) { f.reply_transaction_id = 0x3f; }), std::nullopt},
    {"OtherProtocolType", with([](auto& f) { f.reply_protocol_type = 0x01; }), std::nullopt},
    {"DataSizeAboveArguments", with([](auto& f) { f.reply_data_size = 0xff; }), std::nullopt},
    // Byte counts other than 90 and 91.
    {"Read64", with([](auto& f) { f.read_length = 64; }), DeviceError::short_read(64, 90)},
    {"Read89", with([](auto& f) { f.read_length = 89; }), DeviceError::short_read(89, 90)},
    {"Read0", with([](auto& f) { f.read_length = 0; }), DeviceError::short_read(0, 90)},
    {"Read92", with([](auto& f) { f.read_length = 92; }), DeviceError::short_read(92, 90)},
    // hidapi failures, classified.
    {"ReadGone", with([](auto& f) { f.read_error = "No such device"; }), DeviceError::disconnected()},
    {"ReadOther", with([](auto& f) { f.read_error = "Input/output error"; }),
     DeviceError::hid("ioctl (GFEATURE): Input/output error")},
    {"WriteGone", with([](auto& f) { f.write_error = "No such device"; }), DeviceError::disconnected(),
     Reads::None},
    {"WritePermission", with([](auto& f) { f.write_error = "Permission denied"; }),
     DeviceError::permission_denied(), Reads::None},
    {"WriteOther", with([](auto& f) { f.write_error = "Broken pipe"; }),
     DeviceError::hid("ioctl (SFEATURE): Broken pipe"), Reads::None},
};

INSTANTIATE_TEST_SUITE_P(Replies, TransactReply, testing::ValuesIn(REPLY_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TransactTest, UnpluggedMouseIsDisconnectedWithoutARead) {
    hidsim::unplug(mouse_);
    const auto reply = transport_->transact(BATTERY);
    ASSERT_FALSE(reply.has_value());
    EXPECT_EQ(reply.error(), DeviceError::disconnected());
    EXPECT_EQ(kinds(), std::vector<Kind>{Kind::Write});
}

// ---------------------------------------------------------------------------
// Trace lines

TEST_F(TransactTest, TracesRequestAndReplyArguments) {
    struct Case {
        const char* name;
        Report request;
        std::vector<std::string> lines;
    };
    Report dpi = request(0x04, 0x85, 7, 0x3f);
    Report threshold = request(0x07, 0x01, 2, 0x1f);
    threshold.args[0] = 0x01;
    threshold.args[1] = 0x1e;
    const Case cases[] = {
        {"SizeZero",
         request(0x07, 0x84, 0),
         {"trace TX class=07 cmd=84 txn=1f size=0 args=[]", "trace RX status=02 args=[]"}},
        {"SizeTwo",
         threshold,
         {"trace TX class=07 cmd=01 txn=1f size=2 args=[01, 1e]", "trace RX status=02 args=[01, 1e]"}},
        {"ReplyFilled",
         dpi,
         {"trace TX class=04 cmd=85 txn=3f size=7 args=[00, 00, 00, 00, 00, 00, 00]",
          "trace RX status=02 args=[00, 03, 20, 03, 20, 00, 00]"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        ASSERT_TRUE(transport_->transact(c.request).has_value());
        EXPECT_EQ(log.lines(), c.lines);
    }
}

TEST_F(TransactTest, ReplyDataSizeAboveEightyLogsOnlyTheEightyArguments) {
    faults().reply_data_size = 0xff;
    faults().reply_args = std::vector<std::uint8_t>(80, 0xab);
    LogCapture log;
    const auto reply = transport_->transact(BATTERY);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->data_size, 0xff);
    std::string rx = "trace RX status=02 args=[ab";
    for (int i = 1; i < 80; ++i) rx += ", ab";
    rx += "]";
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_EQ(lines[1], rx);
}

// The reply is traced as read, before the echo and the status are judged;
// a read of the wrong length has no reply to trace. A mismatch is read
// again until the deadline, each read traced, and judged after that.
TEST_F(TransactTest, TracesTheReplyBeforeJudgingIt) {
    struct Case {
        const char* name;
        hidsim::Faults faults;
        std::vector<std::string> first_lines;
        bool rereads;
    };
    const std::string tx = "trace TX class=07 cmd=80 txn=1f size=2 args=[00, 00]";
    const Case cases[] = {
        {"Mismatch",
         with([](auto& f) { f.reply_id = 0x84; }),
         {tx, "trace RX status=02 args=[00, ff]"},
         true},
        {"FailureStatus",
         with([](auto& f) { f.status = 0x03; }),
         {tx, "trace RX status=03 args=[00, ff]"},
         false},
        {"UnknownStatus",
         with([](auto& f) { f.status = 0x9a; }),
         {tx, "trace RX status=9a args=[00, ff]"},
         false},
        {"ShortRead", with([](auto& f) { f.read_length = 64; }), {tx}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        faults() = c.faults;
        LogCapture log;
        EXPECT_FALSE(transport_->transact(BATTERY).has_value());
        const auto lines = log.lines();
        if (c.rereads) {
            ASSERT_GT(lines.size(), c.first_lines.size());
            EXPECT_TRUE(std::ranges::equal(std::span(lines).first(c.first_lines.size()), c.first_lines));
            EXPECT_TRUE(lines.back().starts_with("trace RX not final after 500 ms and ")) << lines.back();
        } else {
            EXPECT_EQ(lines, c.first_lines);
        }
    }
}

TEST_F(TransactTest, LogsNothingBelowTraceAndNeverTheError) {
    {
        LogCapture debug_only(spdlog::level::debug);
        EXPECT_TRUE(transport_->transact(BATTERY).has_value());
        EXPECT_TRUE(debug_only.lines().empty());
    }
    faults().write_error = "No such device";
    LogCapture log;
    EXPECT_FALSE(transport_->transact(BATTERY).has_value());
    EXPECT_EQ(log.lines(), std::vector<std::string>{"trace TX class=07 cmd=80 txn=1f size=2 args=[00, 00]"});
}

// ---------------------------------------------------------------------------
// Late receivers: the reply is read again until it is final

using namespace std::chrono_literals;
using Late = hidsim::Receiver::Late;

// Answered before each case, so that a stale receiver has the reply to
// another command to return: firmware 1.2.
const Report FIRMWARE = request(0x00, 0x81, 2);

hidsim::Receiver receiver(std::chrono::nanoseconds delay, int late_reads, Late late) {
    hidsim::Receiver r;
    r.delay = delay;
    r.late_reads = late_reads;
    r.late = late;
    return r;
}

// The most reads an exchange makes when the answer is ready `delay` after
// the write: a read cannot come earlier than 800 us after the write, then
// 1, 2, 4, 8 and then 16 ms after the one before, and the first read at or
// past `delay` finds the answer.
std::size_t most_reads(std::chrono::microseconds delay) {
    std::chrono::microseconds earliest = 800us;
    std::chrono::microseconds pause = 1ms;
    std::size_t reads = 1;
    while (earliest < delay && reads < MAX_READS) {
        earliest += pause;
        pause = std::min<std::chrono::microseconds>(pause * 2, 16ms);
        ++reads;
    }
    return reads;
}

constexpr auto NEVER = 10s;  // far past the 500 ms deadline

struct LateCase {
    const char* name;
    hidsim::Receiver receiver;
    hidsim::Faults faults;             // shape the real reply
    std::optional<DeviceError> error;  // nullopt: success
    std::uint8_t status;               // of the reply returned
    std::uint8_t level;                // its argument 1: the mouse says 0x80, a busy reply 0
    std::size_t min_reads;
    std::size_t max_reads;
    bool deadline;  // never final: the last read is late too
    // The trace of a late and of the real reply, after "RX ".
    const char* late_rx;
    const char* real_rx;
};

constexpr const char* BUSY_RX = "status=01 args=[00, 00]";
constexpr const char* STALE_RX = "status=02 args=[01, 02]";  // the firmware reply
constexpr const char* REAL_RX = "status=02 args=[00, 80]";

const LateCase LATE_CASES[] = {
    {"Wired", {}, {}, std::nullopt, 0x02, 0x80, 1, 1, false, "", REAL_RX},
    {"BusyFor5ms",
     receiver(5ms, 0, Late::Busy),
     {},
     std::nullopt,
     0x02,
     0x80,
     1,
     most_reads(5ms),
     false,
     BUSY_RX,
     REAL_RX},
    {"StaleFor31ms",
     receiver(31ms, 0, Late::Stale),
     {},
     std::nullopt,
     0x02,
     0x80,
     1,
     most_reads(31ms),
     false,
     STALE_RX,
     REAL_RX},
    // At the deadline nothing has confirmed the request: still busy is a
    // timeout, another command's echo a mismatch.
    {"BusyPastTheDeadline",
     receiver(NEVER, 0, Late::Busy),
     {},
     DeviceError::deadline_passed(),
     0,
     0,
     2,
     MAX_READS,
     true,
     BUSY_RX,
     REAL_RX},
    {"StalePastTheDeadline",
     receiver(NEVER, 0, Late::Stale),
     {},
     DeviceError::response_mismatch(),
     0,
     0,
     2,
     MAX_READS,
     true,
     STALE_RX,
     REAL_RX},
    // Counted in reads rather than time, so the count is exact.
    {"BusyForThreeReads",
     receiver(0s, 3, Late::Busy),
     {},
     std::nullopt,
     0x02,
     0x80,
     4,
     4,
     false,
     BUSY_RX,
     REAL_RX},
    {"StaleForTwoReads",
     receiver(0s, 2, Late::Stale),
     {},
     std::nullopt,
     0x02,
     0x80,
     3,
     3,
     false,
     STALE_RX,
     REAL_RX},
    // A final failure after busy replies is the exchange's outcome.
    {"RefusedAfterBusy", receiver(0s, 2, Late::Busy), with([](auto& f) { f.status = 0x03; }),
     DeviceError::command_failed(), 0, 0, 3, 3, false, BUSY_RX, "status=03 args=[00, 80]"},
};

// The re-read lines carry the time since the write, which varies.
std::vector<std::string> without_times(std::vector<std::string> lines) {
    static const std::regex TIME(R"(t=[0-9]+\.[0-9]ms )");
    for (auto& line : lines) line = std::regex_replace(line, TIME, "t=*ms ");
    return lines;
}

// What the mouse returned to each read, as hidapi handed it over.
std::vector<Bytes> read_replies() {
    std::vector<Bytes> replies;
    for (const auto& t : hidsim::traffic()) {
        if (t.kind == Kind::Read) replies.push_back(t.bytes);
    }
    return replies;
}

class TransactLate : public TransactTest, public testing::WithParamInterface<LateCase> {};

TEST_P(TransactLate, ReadsAgainUntilTheReplyIsFinal) {
    const LateCase& c = GetParam();
    hidsim::mouse(mouse_).state.battery_level = 0x80;
    ASSERT_TRUE(transport_->transact(FIRMWARE).has_value());
    const Bytes firmware_reply = read_replies().back();
    hidsim::clear_traffic();
    hidsim::mouse(mouse_).receiver = c.receiver;
    faults() = c.faults;

    LogCapture log;
    const auto reply = transport_->transact(BATTERY);

    if (c.error) {
        ASSERT_FALSE(reply.has_value());
        EXPECT_EQ(reply.error(), *c.error) << reply.error().message();
    } else {
        ASSERT_TRUE(reply.has_value()) << reply.error().message();
        EXPECT_EQ(reply->status, c.status);
        EXPECT_EQ(reply->args[1], c.level);
    }

    // Written once and never again: re-reads are reads only.
    EXPECT_EQ(hidsim::written_reports(), std::vector<Bytes>{as_bytes(encode_report(BATTERY))});
    const auto replies = read_replies();
    EXPECT_EQ(kinds().size(), replies.size() + 1);
    ASSERT_GE(replies.size(), c.min_reads);
    ASSERT_LE(replies.size(), c.max_reads);

    // Every read but the last got a late reply; the last one too only at the deadline.
    Report busy = BATTERY;
    busy.status = 0x01;
    const Bytes late = c.receiver.late == Late::Busy ? as_bytes(encode_report(busy)) : firmware_reply;
    for (std::size_t i = 0; i + 1 < replies.size(); ++i) EXPECT_EQ(replies[i], late) << "read " << i + 1;
    EXPECT_EQ(replies.back() == late, c.deadline);

    // One line per read, the re-reads numbered from 2, then the deadline.
    std::vector<std::string> expected = {"trace TX class=07 cmd=80 txn=1f size=2 args=[00, 00]"};
    for (std::size_t n = 1; n <= replies.size(); ++n) {
        const bool is_late = n < replies.size() || c.deadline;
        const std::string rx = is_late ? c.late_rx : c.real_rx;
        expected.push_back(n == 1 ? "trace RX " + rx : fmt::format("trace RX read={} t=*ms {}", n, rx));
    }
    if (c.deadline) {
        expected.push_back(fmt::format("trace RX not final after 500 ms and {} reads", replies.size()));
    }
    EXPECT_EQ(without_times(log.lines()), expected);
}

INSTANTIATE_TEST_SUITE_P(Receivers, TransactLate, testing::ValuesIn(LATE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// The re-read lines say how long after the write each read came.
TEST_F(TransactTest, ReReadTimesGrowFromTheWrite) {
    hidsim::mouse(mouse_).receiver = receiver(0s, 3, Late::Busy);
    LogCapture log;
    ASSERT_TRUE(transport_->transact(BATTERY).has_value());
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 5U);
    double previous = 0.0;
    for (std::size_t i = 2; i < lines.size(); ++i) {
        std::smatch match;
        ASSERT_TRUE(std::regex_search(lines[i], match, std::regex(R"(t=([0-9]+\.[0-9])ms)"))) << lines[i];
        const double ms = std::stod(match[1]);
        EXPECT_GE(ms, previous) << lines[i];
        previous = ms;
    }
}

// A failing read ends the exchange at once, even among re-reads.
TEST_F(TransactTest, AFailedReReadEndsTheExchange) {
    hidsim::mouse(mouse_).receiver = receiver(0s, 5, Late::Busy);
    hidsim::mouse(mouse_).unplug_after = 2;  // gone after the second read
    LogCapture log;
    const auto reply = transport_->transact(BATTERY);
    ASSERT_FALSE(reply.has_value());
    EXPECT_EQ(reply.error(), DeviceError::disconnected());
    EXPECT_EQ(kinds(), (std::vector<Kind>{Kind::Write, Kind::Read, Kind::Read, Kind::Read}));
    EXPECT_EQ(hidsim::traffic().back().result, -1);
    EXPECT_EQ(without_times(log.lines()),
              (std::vector<std::string>{"trace TX class=07 cmd=80 txn=1f size=2 args=[00, 00]",
                                        "trace RX status=01 args=[00, 00]",
                                        "trace RX read=2 t=*ms status=01 args=[00, 00]"}));
}

// On a mouse that answers at once, every exchange is one write and one read.
TEST_F(TransactTest, AWiredMouseIsReadOncePerExchange) {
    Report set_idle = request(0x07, 0x03, 2);
    set_idle.args[0] = 0x01;
    set_idle.args[1] = 0x2c;
    const Report requests[] = {
        FIRMWARE, BATTERY, request(0x04, 0x85, 7), request(0x00, 0x85, 1), set_idle, request(0x07, 0x83, 2)};
    std::vector<Kind> expected;
    for (const Report& r : requests) {
        ASSERT_TRUE(transport_->transact(r).has_value());
        expected.insert(expected.end(), {Kind::Write, Kind::Read});
    }
    EXPECT_EQ(kinds(), expected);
}

}  // namespace
}  // namespace vexil

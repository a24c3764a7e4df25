// Report framing, the HID context and the request/reply transport.
#include <fmt/format.h>
#include <hidapi/hidapi.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <ctime>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <utility>

#include "collection.hpp"
#include "utf8.hpp"
#include "vexil/hid.hpp"
#include "wait.hpp"

#if defined(__linux__)
#include <sys/prctl.h>
#endif

namespace vexil {
namespace {

// Report offsets of the fields that are not single header bytes.
constexpr std::size_t ARGS_OFFSET = 8;
constexpr std::size_t CHECKSUM_OFFSET = 88;
constexpr std::size_t CHECKSUM_FIRST = 2;  // the checksum covers report bytes 2..87
// The byte count that ShortRead reports as expected.
constexpr std::size_t EXPECTED_REPLY_SIZE = REPORT_SIZE;

// Lays the report out without its checksum byte.
std::array<std::uint8_t, REPORT_SIZE> layout(const Report& r) noexcept {
    std::array<std::uint8_t, REPORT_SIZE> bytes{};
    bytes[0] = r.status;
    bytes[1] = r.transaction_id;
    bytes[2] = static_cast<std::uint8_t>(r.remaining_packets >> 8);
    bytes[3] = static_cast<std::uint8_t>(r.remaining_packets & 0xff);
    bytes[4] = r.protocol_type;
    bytes[5] = r.data_size;
    bytes[6] = r.command_class;
    bytes[7] = r.command_id;
    std::ranges::copy(r.args, bytes.begin() + ARGS_OFFSET);
    return bytes;
}

std::uint8_t xor_of(std::span<const std::uint8_t> bytes) noexcept {
    std::uint8_t x = 0;
    for (const auto b : bytes) x ^= b;
    return x;
}

// The first data_size argument bytes, never past the 80 that exist: a
// device may claim more in a reply.
std::span<const std::uint8_t> meaningful_args(const Report& r) noexcept {
    return std::span(r.args).first(std::min<std::size_t>(r.data_size, REPORT_ARGS_SIZE));
}

// The classified error of the latest failed hidapi call on `handle` (NULL:
// of a call without a device, such as hid_init or an open). hidapi
// describes failures in wchar_t; our messages are UTF-8.
DeviceError last_hid_error(hid_device* handle) {
    return classify_hid_error(utf8::from_wide(hid_error(handle)));
}

std::shared_ptr<spdlog::logger> transport_logger() { return spdlog::get(std::string(TRANSPORT_LOG_TARGET)); }

#if defined(__linux__)
// How long before the deadline the sleep ends and a spin on the clock takes
// over. Even with 1 ns of slack a sleeping thread here wakes some 40-50 us
// late; 60 us covers that, at the price of at most 60 us of CPU per exchange.
constexpr std::chrono::nanoseconds SPIN_MARGIN{60'000};

std::chrono::nanoseconds monotonic_now() noexcept {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

// Waits at least `delay` and little more. A relative sleep of 800 us ends
// late by the kernel's timer slack (50 us by default) plus the wake-up
// latency, about 12% of the wait, and reading a device state is a series of
// such waits on the UI thread. So: an absolute CLOCK_MONOTONIC deadline
// (immune to EINTR restarts adding up), this thread's timer slack lowered to
// 1 ns for the sleep and restored after, and the last SPIN_MARGIN spent
// reading the clock, which cannot end before the deadline.
void wait_precisely(std::chrono::nanoseconds delay) noexcept {
    const auto deadline = monotonic_now() + delay;
    const auto sleep_until = deadline - SPIN_MARGIN;
    const timespec ts{
        static_cast<time_t>(std::chrono::duration_cast<std::chrono::seconds>(sleep_until).count()),
        static_cast<long>((sleep_until % std::chrono::seconds(1)).count())};
    const int old_slack = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
    prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
    if (old_slack > 0) prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(old_slack), 0, 0, 0);
    while (monotonic_now() < deadline) {
    }
}

void pause_until(std::chrono::steady_clock::time_point deadline) { std::this_thread::sleep_until(deadline); }
#else
void wait_precisely(std::chrono::nanoseconds delay) noexcept { wait::precisely(delay); }

void pause_until(std::chrono::steady_clock::time_point deadline) { wait::until(deadline); }
#endif

// A wireless receiver may not have the answer ready after DELAY: it returns
// a busy (0x01) or unprocessed (0x00) reply, or the reply to an earlier
// command. The transport then reads again, never resending the request,
// with pauses growing from FIRST_PAUSE to MAX_PAUSE, until the reply is
// final or REREAD_DEADLINE has passed since the write.
using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds FIRST_PAUSE{1};
constexpr std::chrono::milliseconds MAX_PAUSE{16};
constexpr std::chrono::milliseconds REREAD_DEADLINE{500};

// The most re-reads that start before the deadline when the first read comes
// after DELAY and every pause lasts exactly as asked.
constexpr int max_rereads() {
    std::chrono::nanoseconds elapsed = Transport::DELAY;
    std::chrono::nanoseconds pause = FIRST_PAUSE;
    int rereads = 0;
    while (elapsed < REREAD_DEADLINE) {
        elapsed += pause;
        pause = std::min<std::chrono::nanoseconds>(pause * 2, MAX_PAUSE);
        ++rereads;
    }
    return rereads;
}
constexpr int MAX_REREADS = max_rereads();

// The fuzz build's switch: no wait before the first read and no pauses
// between re-reads, so the reply fuzzer runs at the speed of the code under
// test. Without pauses, time would run out only after thousands of reads,
// so there the deadline is MAX_REREADS re-reads instead: the same read count
// as a real exchange at most, and the same outcome. Only the clang libFuzzer
// build may set it: an ordinary build always waits.
#if defined(VEXIL_FUZZ_NO_WAIT)
#if !defined(__clang__)
#error "VEXIL_FUZZ_NO_WAIT is for the clang libFuzzer build only"
#else
#if !__has_feature(coverage_sanitizer)
#error "VEXIL_FUZZ_NO_WAIT needs the fuzzer instrumentation (-fsanitize=fuzzer-no-link)"
#endif
#endif
constexpr bool FUZZ_NO_WAIT = true;
#else
constexpr bool FUZZ_NO_WAIT = false;
#endif

void wait_before_first_read(std::chrono::nanoseconds delay) noexcept {
    if constexpr (FUZZ_NO_WAIT) return;
    wait_precisely(delay);
}

// Sleeps `pause`, but never past the deadline.
void pause_before_reread(Clock::time_point deadline, std::chrono::nanoseconds pause) {
    if constexpr (!FUZZ_NO_WAIT) {
        pause_until(std::min(Clock::now() + std::chrono::duration_cast<Clock::duration>(pause), deadline));
    }
}

bool past_deadline(Clock::time_point deadline, int rereads) {
    if constexpr (FUZZ_NO_WAIT) return rereads >= MAX_REREADS;
    return Clock::now() >= deadline;
}

// Reads one reply: the byte count must be 90 or 91; with 91 the report id
// comes first, with 90 the report does.
Result<Report> read_reply(hid_device* handle) {
    std::array<std::uint8_t, FEATURE_REPORT_SIZE> in{};  // report id 0, rest zero
    const int got = hid_get_feature_report(handle, in.data(), in.size());
    if (got < 0) return std::unexpected(last_hid_error(handle));
    const auto count = static_cast<std::size_t>(got);
    if (count != REPORT_SIZE && count != FEATURE_REPORT_SIZE) {
        return std::unexpected(DeviceError::short_read(count, EXPECTED_REPLY_SIZE));
    }
    const std::size_t start = count == FEATURE_REPORT_SIZE ? 1 : 0;
    return decode_report(std::span(in).subspan(start).first<REPORT_SIZE>());
}

bool echoes(const Report& request, const Report& reply) noexcept {
    return reply.command_class == request.command_class && reply.command_id == request.command_id &&
           reply.remaining_packets == request.remaining_packets;
}

// Final: the reply to this request, processed (status neither 0x00 nor 0x01).
bool is_final(const Report& request, const Report& reply) noexcept {
    return echoes(request, reply) && reply.status != 0x00 && reply.status != 0x01;
}

// The outcome of the last reply read: the echo first, then the status.
Result<Report> judge(const Report& request, const Report& reply) {
    if (!echoes(request, reply)) return std::unexpected(DeviceError::response_mismatch());
    switch (reply.status) {
        case 0x00:
        case 0x01:
        case 0x02:
            return reply;
        case 0x03:
            return std::unexpected(DeviceError::command_failed());
        case 0x04:
            return std::unexpected(DeviceError::command_timeout());
        case 0x05:
            return std::unexpected(DeviceError::not_supported());
        default:
            return std::unexpected(DeviceError::unknown_status(reply.status));
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Report frame

std::uint8_t report_checksum(const Report& report) noexcept {
    const auto bytes = layout(report);
    return xor_of(std::span(bytes).subspan(CHECKSUM_FIRST, CHECKSUM_OFFSET - CHECKSUM_FIRST));
}

std::array<std::uint8_t, FEATURE_REPORT_SIZE> encode_report(const Report& report) noexcept {
    const auto bytes = layout(report);
    std::array<std::uint8_t, FEATURE_REPORT_SIZE> buffer{};  // report id 0, reserved byte 0
    std::ranges::copy(bytes, buffer.begin() + 1);
    buffer[1 + CHECKSUM_OFFSET] =
        xor_of(std::span(bytes).subspan(CHECKSUM_FIRST, CHECKSUM_OFFSET - CHECKSUM_FIRST));
    return buffer;
}

Report decode_report(std::span<const std::uint8_t, REPORT_SIZE> bytes) noexcept {
    Report r;
    r.status = bytes[0];
    r.transaction_id = bytes[1];
    r.remaining_packets = static_cast<std::uint16_t>(bytes[2] << 8 | bytes[3]);
    r.protocol_type = bytes[4];
    r.data_size = bytes[5];
    r.command_class = bytes[6];
    r.command_id = bytes[7];
    std::ranges::copy(bytes.subspan<ARGS_OFFSET, REPORT_ARGS_SIZE>(), r.args.begin());
    return r;
}

// ---------------------------------------------------------------------------
// HidContext

Result<HidContext> HidContext::create() {
    if (hid_init() != 0) return std::unexpected(last_hid_error(nullptr));
    HidContext context;
    context.owns_library_ = true;
    context.refresh_device_list();
    return context;
}

HidContext::HidContext(HidContext&& other) noexcept
    : owns_library_(std::exchange(other.owns_library_, false)), devices_(std::move(other.devices_)) {}

HidContext& HidContext::operator=(HidContext&& other) noexcept {
    if (this != &other) {
        // hidapi is one library per process: when both sides hold it, it
        // stays initialised and this side goes on holding it.
        const bool other_owns = std::exchange(other.owns_library_, false);
        if (owns_library_ && !other_owns) hid_exit();
        owns_library_ = other_owns;
        devices_ = std::move(other.devices_);
    }
    return *this;
}

HidContext::~HidContext() {
    if (owns_library_) hid_exit();
}

void HidContext::refresh_device_list() {
    devices_.clear();
    hid_device_info* const list = hid_enumerate(0, 0);
    for (const hid_device_info* info = list; info != nullptr; info = info->next) {
        HidDeviceEntry entry;
        entry.vendor_id = info->vendor_id;
        entry.product_id = info->product_id;
        entry.interface_number = info->interface_number;
        entry.usage_page = info->usage_page;
        entry.usage = info->usage;
        if (info->path != nullptr) entry.path = info->path;
        if (info->serial_number != nullptr) entry.serial_number = std::wstring(info->serial_number);
        devices_.push_back(std::move(entry));
    }
    hid_free_enumeration(list);
}

// ---------------------------------------------------------------------------
// Transport

void Transport::Closer::operator()(hid_device_* handle) const noexcept { hid_close(handle); }

Result<Transport> Transport::open(const HidContext& api, std::uint16_t vendor_id, std::uint16_t product_id,
                                  int interface) {
    const HidDeviceEntry* entry = choose_collection(api.devices(), vendor_id, product_id, interface);
    if (entry == nullptr) return std::unexpected(DeviceError::not_found(vendor_id, product_id));
    return open_entry(*entry);
}

Result<Transport> Transport::open_entry(const HidDeviceEntry& entry) {
    if (const auto log = transport_logger()) {
        log->debug("opening Razer device {:04x}:{:04x} interface {} path {:?}", entry.vendor_id,
                   entry.product_id, entry.interface_number, entry.path);
    }
    hid_device* const handle = entry.path.empty()
                                   ? hid_open(entry.vendor_id, entry.product_id,
                                              entry.serial_number ? entry.serial_number->c_str() : nullptr)
                                   : hid_open_path(entry.path.c_str());
    if (handle == nullptr) return std::unexpected(last_hid_error(nullptr));
    return Transport(handle);
}

Result<Report> Transport::transact(const Report& request) {
    const auto out = encode_report(request);

    const auto log = transport_logger();
    const bool trace = log && log->should_log(spdlog::level::trace);
    if (trace) {
        log->trace("TX class={:02x} cmd={:02x} txn={:02x} size={} args=[{:02x}]", request.command_class,
                   request.command_id, request.transaction_id, request.data_size,
                   fmt::join(meaningful_args(request), ", "));
    }

    if (hid_send_feature_report(handle_.get(), out.data(), out.size()) < 0) {
        return std::unexpected(last_hid_error(handle_.get()));
    }
    const auto written = Clock::now();

    wait_before_first_read(delay_);
    auto reply = read_reply(handle_.get());
    if (!reply) return reply;
    // The reply is traced as read, before the echo and the status are judged.
    if (trace) {
        log->trace("RX status={:02x} args=[{:02x}]", reply->status, fmt::join(meaningful_args(*reply), ", "));
    }

    const auto deadline = written + REREAD_DEADLINE;
    std::chrono::nanoseconds pause = FIRST_PAUSE;
    int rereads = 0;
    while (!is_final(request, *reply) && !past_deadline(deadline, rereads)) {
        pause_before_reread(deadline, pause);
        pause = std::min<std::chrono::nanoseconds>(pause * 2, MAX_PAUSE);
        ++rereads;
        reply = read_reply(handle_.get());
        if (!reply) return reply;
        if (trace) {
            const std::chrono::duration<double, std::milli> since_write = Clock::now() - written;
            log->trace("RX read={} t={:.1f}ms status={:02x} args=[{:02x}]", rereads + 1, since_write.count(),
                       reply->status, fmt::join(meaningful_args(*reply), ", "));
        }
    }
    if (trace && !is_final(request, *reply)) {
        log->trace("RX not final after {} ms and {} reads; judging the last reply", REREAD_DEADLINE.count(),
                   rereads + 1);
    }
    return judge(request, *reply);
}

}  // namespace vexil

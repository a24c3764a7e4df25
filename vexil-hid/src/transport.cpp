// Opening an interface and the request/reply exchange on it.
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <hidapi/hidapi.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <memory>
#include <span>
#include <string>

#include "collection.hpp"
#include "exchange_lock.hpp"
#include "exchange_timing.hpp"
#include "hid_error.hpp"
#include "vexil/hid.hpp"

namespace vexil {
namespace {

using namespace exchange_timing;

// The byte count that ShortRead reports as expected.
constexpr std::size_t EXPECTED_REPLY_SIZE = REPORT_SIZE;

// The first data_size argument bytes, never past the 80 that exist: a
// device may claim more in a reply.
std::span<const std::uint8_t> meaningful_args(const Report& r) noexcept {
    return std::span(r.args).first(std::min<std::size_t>(r.data_size, REPORT_ARGS_SIZE));
}

std::shared_ptr<spdlog::logger> transport_logger() { return spdlog::get(std::string(TRANSPORT_LOG_TARGET)); }

// Reads one reply: the byte count must be 90 or 91; with 91 the report id
// comes first, with 90 the report does. The buffer is always the full
// feature report, as Windows requires.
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

bool is_busy(const Report& reply) noexcept { return reply.status == 0x00 || reply.status == 0x01; }

// Final: the reply to this request, processed.
bool is_final(const Report& request, const Report& reply) noexcept {
    return echoes(request, reply) && !is_busy(reply);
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

void Transport::Closer::operator()(hid_device_* handle) const noexcept { hid_close(handle); }

Result<Transport> Transport::open(const HidContext& api, std::uint16_t vendor_id, std::uint16_t product_id,
                                  int interface) {
    for (const UnitChoice& unit : choose_units(api.devices())) {
        if (!is_unit_of(api.devices(), unit, vendor_id, product_id, interface)) continue;
        log_collection_choice(*unit.entry, unit.collections);
        return open_entry(*unit.entry);
    }
    return std::unexpected(DeviceError::not_found(vendor_id, product_id));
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
    return Transport(handle, entry.path, open_exchange_lock(unit_path(entry.path)));
}

Result<Report> Transport::transact(const Report& request) {
    // Held until the function returns: from before the write (and its
    // trace) through every re-read.
    const auto held = HeldExchangeLock::take(lock_.get());
    if (!held) return std::unexpected(held.error());
    ++exchanges_;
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
    if (is_final(request, *reply)) return judge(request, *reply);

    if (trace) {
        log->trace("RX not final after {} ms and {} reads", REREAD_DEADLINE.count(), rereads + 1);
    }
    // Still busy with this request when time ran out: nothing confirmed it,
    // so it is a timeout, never a success. A reply to another command stays
    // a mismatch.
    if (echoes(request, *reply)) return std::unexpected(DeviceError::deadline_passed());
    return std::unexpected(DeviceError::response_mismatch());
}

}  // namespace vexil

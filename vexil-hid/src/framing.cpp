// The 90-byte report and its 91-byte feature report on the wire.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "vexil/hid.hpp"

namespace vexil {
namespace {

// Report offsets of the fields that are not single header bytes.
constexpr std::size_t ARGS_OFFSET = 8;
constexpr std::size_t CHECKSUM_OFFSET = 88;
constexpr std::size_t CHECKSUM_FIRST = 2;  // the checksum covers report bytes 2..87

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

std::uint8_t checksum_of(std::span<const std::uint8_t, REPORT_SIZE> bytes) noexcept {
    std::uint8_t x = 0;
    for (const auto b : bytes.subspan(CHECKSUM_FIRST, CHECKSUM_OFFSET - CHECKSUM_FIRST)) x ^= b;
    return x;
}

}  // namespace

std::uint8_t report_checksum(const Report& report) noexcept { return checksum_of(layout(report)); }

std::array<std::uint8_t, FEATURE_REPORT_SIZE> encode_report(const Report& report) noexcept {
    const auto bytes = layout(report);
    std::array<std::uint8_t, FEATURE_REPORT_SIZE> buffer{};  // report id 0, reserved byte 0
    std::ranges::copy(bytes, buffer.begin() + 1);
    buffer[1 + CHECKSUM_OFFSET] = checksum_of(bytes);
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

}  // namespace vexil

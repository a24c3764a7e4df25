// Battery, low-battery threshold, idle time, firmware version and serial.
#include <algorithm>
#include <optional>
#include <span>
#include <string>

#include "command.hpp"
#include "vexil/hid.hpp"

namespace vexil {
namespace {

using command::Command;

constexpr Command GET_BATTERY_LEVEL{0x07, 0x80, 0x02};
constexpr Command GET_CHARGING{0x07, 0x84, 0x02};
constexpr Command GET_LOW_THRESHOLD{0x07, 0x81, 0x01};
constexpr Command SET_LOW_THRESHOLD{0x07, 0x01, 0x01};
constexpr Command GET_IDLE_TIME{0x07, 0x83, 0x02};
constexpr Command SET_IDLE_TIME{0x07, 0x03, 0x02};
constexpr Command GET_FIRMWARE{0x00, 0x81, 0x02};
constexpr Command GET_SERIAL{0x00, 0x82, 0x16};

// The device only accepts thresholds of 5 % to 25 % (device scale).
constexpr std::uint8_t THRESHOLD_BYTE_MIN = 0x0c;
constexpr std::uint8_t THRESHOLD_BYTE_MAX = 0x3f;
constexpr std::uint8_t PERCENT_MAX = 100;

constexpr std::uint16_t IDLE_FLOOR = 60;
constexpr std::uint16_t IDLE_CEILING = 900;

constexpr std::size_t SERIAL_LENGTH = 0x16;

// U+FFFD in UTF-8.
constexpr std::string_view REPLACEMENT_CHARACTER = "\xEF\xBF\xBD";

// A lead byte of a multi-byte UTF-8 sequence: the sequence length and the
// range its second byte must lie in (which excludes overlong forms,
// surrogates and values above U+10FFFF). Later bytes are 0x80..0xbf.
struct SequenceStart {
    std::size_t length = 0;
    std::uint8_t second_min = 0x80;
    std::uint8_t second_max = 0xbf;
};

[[nodiscard]] std::optional<SequenceStart> sequence_start(std::uint8_t lead) noexcept {
    if (lead >= 0xc2 && lead <= 0xdf) return SequenceStart{2};
    if (lead == 0xe0) return SequenceStart{3, 0xa0, 0xbf};
    if (lead == 0xed) return SequenceStart{3, 0x80, 0x9f};
    if (lead >= 0xe1 && lead <= 0xef) return SequenceStart{3};
    if (lead == 0xf0) return SequenceStart{4, 0x90, 0xbf};
    if (lead >= 0xf1 && lead <= 0xf3) return SequenceStart{4};
    if (lead == 0xf4) return SequenceStart{4, 0x80, 0x8f};
    return std::nullopt;
}

// Decodes UTF-8, replacing each maximal subpart of an invalid sequence
// (a bad byte, or a truncated but so far valid prefix) with one U+FFFD.
[[nodiscard]] std::string decode_utf8_lossy(std::span<const std::uint8_t> bytes) {
    std::string text;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::uint8_t lead = bytes[i];
        if (lead < 0x80) {
            text.push_back(static_cast<char>(lead));
            ++i;
            continue;
        }
        const auto start = sequence_start(lead);
        if (!start) {
            text.append(REPLACEMENT_CHARACTER);
            ++i;
            continue;
        }
        std::size_t length = 1;
        while (length < start->length && i + length < bytes.size()) {
            const std::uint8_t next = bytes[i + length];
            const std::uint8_t min = length == 1 ? start->second_min : std::uint8_t{0x80};
            const std::uint8_t max = length == 1 ? start->second_max : std::uint8_t{0xbf};
            if (next < min || next > max) break;
            ++length;
        }
        if (length == start->length) {
            text.append(reinterpret_cast<const char*>(bytes.data() + i), length);
        } else {
            text.append(REPLACEMENT_CHARACTER);
        }
        i += length;
    }
    return text;
}

}  // namespace

Result<BatteryStatus> get_battery(Device& device) {
    const auto& battery = device.device_spec().battery;
    if (!battery) return command::not_supported();
    const std::uint8_t txn = battery->transaction_id;

    auto level = command::exchange(device, GET_BATTERY_LEVEL, txn);
    if (!level) return std::unexpected(std::move(level.error()));
    auto charging = command::exchange(device, GET_CHARGING, txn);
    if (!charging) return std::unexpected(std::move(charging.error()));
    auto threshold = command::exchange(device, GET_LOW_THRESHOLD, txn);
    if (!threshold) return std::unexpected(std::move(threshold.error()));

    return BatteryStatus{
        .charging = charging->args[1] != 0,
        .level_percent = byte_to_percent(level->args[1]),
        .low_threshold_percent = byte_to_percent(threshold->args[0]),
    };
}

Result<void> set_low_battery_threshold(Device& device, std::uint8_t percent) {
    const auto& battery = device.device_spec().battery;
    if (!battery) return command::not_supported();
    if (percent > PERCENT_MAX) return command::invalid_argument(reason::THRESHOLD_OUT_OF_RANGE);
    const std::uint8_t byte = std::clamp(percent_to_byte(percent), THRESHOLD_BYTE_MIN, THRESHOLD_BYTE_MAX);
    return command::send(device, SET_LOW_THRESHOLD, battery->transaction_id, {byte});
}

Result<std::uint16_t> get_idle_time(Device& device) {
    const auto& idle = device.device_spec().idle;
    if (!idle) return command::not_supported();
    return command::decode_reply(command::exchange(device, GET_IDLE_TIME, idle->transaction_id),
                                 [](const Report& reply) { return command::read_u16(reply, 0); });
}

Result<void> set_idle_time(Device& device, std::uint16_t seconds) {
    const auto& idle = device.device_spec().idle;
    if (!idle) return command::not_supported();
    if (seconds < idle->min_seconds || seconds > idle->max_seconds) {
        return command::invalid_argument(reason::IDLE_OUT_OF_RANGE);
    }
    seconds = std::clamp(seconds, IDLE_FLOOR, IDLE_CEILING);
    return command::send(device, SET_IDLE_TIME, idle->transaction_id,
                         {command::high_byte(seconds), command::low_byte(seconds)});
}

Result<FirmwareVersion> get_firmware_version(Device& device) {
    return command::decode_reply(
        command::exchange(device, GET_FIRMWARE, device.device_spec().firmware_transaction_id),
        [](const Report& reply) {
            return FirmwareVersion{reply.args[0], reply.args[1]};
        });
}

Result<std::string> get_serial(Device& device) {
    return command::decode_reply(
        command::exchange(device, GET_SERIAL, device.device_spec().serial_transaction_id),
        [](const Report& reply) {
            const auto raw = std::span(reply.args).first(SERIAL_LENGTH);
            const auto end = std::ranges::find(raw, std::uint8_t{0});
            return decode_utf8_lossy(std::span(raw.begin(), end));
        });
}

}  // namespace vexil

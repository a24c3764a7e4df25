// Battery, low-battery threshold, idle time, firmware version and serial.
#include <algorithm>
#include <optional>
#include <span>
#include <string>

#include "command.hpp"
#include "utf8.hpp"
#include "vexil/hid.hpp"

namespace vexil {
namespace {

using command::Command;

// As with the DPI commands, a read is its write with the top bit of the second byte set: 0x81 and
// 0x01 for the threshold, 0x83 and 0x03 for the idle time.
constexpr Command GET_BATTERY_LEVEL{0x07, 0x80, 0x02};
constexpr Command GET_CHARGING{0x07, 0x84, 0x02};
constexpr Command GET_LOW_THRESHOLD{0x07, 0x81, 0x01};
constexpr Command SET_LOW_THRESHOLD{0x07, 0x01, 0x01};
constexpr Command GET_IDLE_TIME{0x07, 0x83, 0x02};
constexpr Command SET_IDLE_TIME{0x07, 0x03, 0x02};
constexpr Command GET_FIRMWARE{0x00, 0x81, 0x02};
constexpr Command GET_SERIAL{0x00, 0x82, 0x16};

constexpr std::uint8_t PERCENT_MAX = 100;

// Fixed bounds in seconds, applied by set_idle_time after the record's own range.
constexpr std::uint16_t IDLE_FLOOR = 60;
constexpr std::uint16_t IDLE_CEILING = 900;

// 22 bytes, the same number as the third byte of GET_SERIAL; keep the two equal.
constexpr std::size_t SERIAL_LENGTH = 0x16;

}  // namespace

Result<BatteryCharge> get_battery_charge(Device& device) {
    const auto& battery = device.device_spec().battery;
    if (!battery) return command::not_supported();
    const std::uint8_t txn = battery->transaction_id;

    // Level and charging state take one exchange each, and either failure fails the whole read, so
    // no half-filled result is returned.
    auto level = command::exchange(device, GET_BATTERY_LEVEL, txn);
    if (!level) return std::unexpected(std::move(level.error()));
    auto charging = command::exchange(device, GET_CHARGING, txn);
    if (!charging) return std::unexpected(std::move(charging.error()));

    return BatteryCharge{
        .level_percent = byte_to_percent(level->args[1]),
        .charging = charging->args[1] != 0,
    };
}

Result<BatteryStatus> get_battery(Device& device) {
    // This call also checks that the record has a battery group, which is what allows the
    // dereference below; keep it first. With its two exchanges get_battery makes three, the number
    // the probe budgets for one read, so another exchange here means raising
    // MAX_EXCHANGES_PER_READ.
    auto charge = get_battery_charge(device);
    if (!charge) return std::unexpected(std::move(charge.error()));
    auto threshold =
        command::exchange(device, GET_LOW_THRESHOLD, device.device_spec().battery->transaction_id);
    if (!threshold) return std::unexpected(std::move(threshold.error()));

    // The threshold is in argument 0, whereas level and charging state are in argument 1.
    return BatteryStatus{
        .charging = charge->charging,
        .level_percent = charge->level_percent,
        .low_threshold_percent = byte_to_percent(threshold->args[0]),
    };
}

Result<void> set_low_battery_threshold(Device& device, std::uint8_t percent) {
    const auto& battery = device.device_spec().battery;
    if (!battery) return command::not_supported();
    if (percent > PERCENT_MAX) return command::invalid_argument(reason::THRESHOLD_OUT_OF_RANGE);
    // Only a percentage above 100 is refused. One whose byte falls outside the two limits is moved
    // to the nearer limit, so a later read can return another percentage than the one set.
    const std::uint8_t byte =
        std::clamp(percent_to_byte(percent), LOW_BATTERY_THRESHOLD_MIN_BYTE, LOW_BATTERY_THRESHOLD_MAX_BYTE);
    return command::send(device, SET_LOW_THRESHOLD, battery->transaction_id, {byte});
}

Result<std::uint16_t> get_idle_time(Device& device) {
    const auto& idle = device.device_spec().idle;
    if (!idle) return command::not_supported();
    // The value is returned without a range check; the probe applies its own to tell a real answer
    // from noise.
    return command::decode_reply(command::exchange(device, GET_IDLE_TIME, idle->transaction_id),
                                 [](const Report& reply) { return command::read_u16(reply, 0); });
}

Result<void> set_idle_time(Device& device, std::uint16_t seconds) {
    const auto& idle = device.device_spec().idle;
    if (!idle) return command::not_supported();
    if (seconds < idle->min_seconds || seconds > idle->max_seconds) {
        return command::invalid_argument(reason::IDLE_OUT_OF_RANGE);
    }
    // Takes effect only where the record is wider than 60 to 900: if it allowed 30, a request for
    // 45 would be sent as 60. The high byte goes first, so 900, 0x0384, is sent as 0x03, 0x84.
    seconds = std::clamp(seconds, IDLE_FLOOR, IDLE_CEILING);
    return command::send(device, SET_IDLE_TIME, idle->transaction_id,
                         {command::high_byte(seconds), command::low_byte(seconds)});
}

// Needs no capability group, only a transaction id, which is read from the spec on each call. The
// probe relies on that when it tries one id after another.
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
            // The text ends at the first zero byte, or after all 22 if there is none. A leading
            // zero gives an empty span, and the probe counts an empty serial as no answer.
            const auto end = std::ranges::find(raw, std::uint8_t{0});
            return utf8::decode_lossy(std::span(raw.begin(), end));
        });
}

}  // namespace vexil

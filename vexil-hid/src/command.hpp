// Request building and the single exchange shared by the command families
// (performance, lighting, power). Internal to the library.
#pragma once

#include <algorithm>
#include <cstdint>
#include <expected>
#include <initializer_list>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>

#include "vexil/hid.hpp"

namespace vexil::command {

// Arg 0 of the DPI, stage, brightness and effect requests: the stored
// profile they read or change.
constexpr std::uint8_t VARSTORE = 0x01;

// What identifies one kind of request: class, command id and data size.
struct Command {
    std::uint8_t command_class = 0;
    std::uint8_t command_id = 0;
    std::uint8_t data_size = 0;
};

// A request in which only class, id, data size, transaction id and the
// leading argument bytes are set; everything else stays zero.
[[nodiscard]] inline Report make_request(Command command, std::uint8_t transaction_id,
                                         std::span<const std::uint8_t> args) noexcept {
    Report request;
    request.transaction_id = transaction_id;
    request.data_size = command.data_size;
    request.command_class = command.command_class;
    request.command_id = command.command_id;
    std::copy_n(args.begin(), std::min(args.size(), request.args.size()), request.args.begin());
    return request;
}

// One request/reply exchange on the device's transport. Errors come back
// unchanged; nothing is retried.
[[nodiscard]] inline Result<Report> exchange(Device& device, Command command, std::uint8_t transaction_id,
                                             std::span<const std::uint8_t> args) {
    return device.transport().transact(make_request(command, transaction_id, args));
}

[[nodiscard]] inline Result<Report> exchange(Device& device, Command command, std::uint8_t transaction_id,
                                             std::initializer_list<std::uint8_t> args = {}) {
    return exchange(device, command, transaction_id, std::span(args.begin(), args.size()));
}

// Applies `decode` to a successful reply; an error passes through unchanged.
template <typename Decode>
[[nodiscard]] auto decode_reply(Result<Report> reply, Decode decode)
    -> Result<std::invoke_result_t<Decode, const Report&>> {
    if (!reply) return std::unexpected(std::move(reply.error()));
    return decode(*reply);
}

// An exchange whose reply carries nothing the caller needs.
[[nodiscard]] inline Result<void> send(Device& device, Command command, std::uint8_t transaction_id,
                                       std::span<const std::uint8_t> args) {
    auto reply = exchange(device, command, transaction_id, args);
    if (!reply) return std::unexpected(std::move(reply.error()));
    return {};
}

[[nodiscard]] inline Result<void> send(Device& device, Command command, std::uint8_t transaction_id,
                                       std::initializer_list<std::uint8_t> args = {}) {
    return send(device, command, transaction_id, std::span(args.begin(), args.size()));
}

// The refusal of a command whose capability the record lacks.
[[nodiscard]] inline std::unexpected<DeviceError> not_supported() {
    return std::unexpected(DeviceError::not_supported());
}

[[nodiscard]] inline std::unexpected<DeviceError> invalid_argument(std::string_view reason) {
    return std::unexpected(DeviceError::invalid_argument(reason));
}

// Multi-byte values travel big-endian.
[[nodiscard]] constexpr std::uint8_t high_byte(std::uint16_t value) noexcept {
    return static_cast<std::uint8_t>(value >> 8);
}
[[nodiscard]] constexpr std::uint8_t low_byte(std::uint16_t value) noexcept {
    return static_cast<std::uint8_t>(value & 0xff);
}
[[nodiscard]] constexpr std::uint16_t read_u16(const Report& reply, std::size_t offset) noexcept {
    return static_cast<std::uint16_t>(reply.args[offset] << 8 | reply.args[offset + 1]);
}

}  // namespace vexil::command

// DPI, DPI stages and polling rate.
#include <algorithm>
#include <array>

#include "command.hpp"
#include "vexil/hid.hpp"

namespace vexil {
namespace {

using command::Command;
using command::VARSTORE;

// Each read and its write differ only in the top bit of the second byte, 0x85 against 0x05. The
// third byte equals the number of arguments the matching setter passes: 7 for the DPI, 0x26 = 38
// for the stages, 1 for the polling rate. Change it together with the argument list.
constexpr Command GET_DPI{0x04, 0x85, 0x07};
constexpr Command SET_DPI{0x04, 0x05, 0x07};
constexpr Command GET_DPI_STAGES{0x04, 0x86, 0x26};
constexpr Command SET_DPI_STAGES{0x04, 0x06, 0x26};
constexpr Command GET_POLLING_RATE{0x00, 0x85, 0x01};
constexpr Command SET_POLLING_RATE{0x00, 0x05, 0x01};

// The widest range any sensor takes; values are clamped to it before sending.
constexpr std::uint16_t DPI_FLOOR = 100;
constexpr std::uint16_t DPI_CEILING = 45000;

// Stage slots: seven bytes each from arg 3 (id, x, y, two spare bytes).
// A request carries five slots; a reply can fill all 80 argument bytes.
constexpr std::size_t STAGES_OFFSET = 3;
constexpr std::size_t STAGE_SLOT_SIZE = 7;
constexpr std::size_t STAGE_SLOTS_SENT = 5;
// With 80 argument bytes this is (80 - 3) / 7 = 11 slots; the last starts at 73 and ends on byte
// 79, so no slot read can run past the arguments.
constexpr std::size_t STAGE_SLOTS_READ = (REPORT_ARGS_SIZE - STAGES_OFFSET) / STAGE_SLOT_SIZE;

// Each code is 1000 divided by its rate: 1000 / 500 = 2 and 1000 / 125 = 8.
constexpr std::uint8_t POLL_CODE_1000 = 0x01;
constexpr std::uint8_t POLL_CODE_500 = 0x02;
constexpr std::uint8_t POLL_CODE_125 = 0x08;

// Both limits are inclusive and come from the device's own record, unlike the fixed bounds in
// clamp_dpi.
[[nodiscard]] bool dpi_in_range(const DpiCaps& caps, std::uint16_t value) noexcept {
    return value >= caps.min_dpi && value <= caps.max_dpi;
}

[[nodiscard]] std::uint16_t clamp_dpi(std::uint16_t value) noexcept {
    return std::clamp(value, DPI_FLOOR, DPI_CEILING);
}

}  // namespace

Result<DpiPair> get_dpi(Device& device) {
    const auto& dpi = device.device_spec().dpi;
    if (!dpi) return command::not_supported();
    return command::decode_reply(command::exchange(device, GET_DPI, dpi->transaction_id, {VARSTORE}),
                                 [](const Report& reply) {
                                     // The values start at argument 1, behind the byte that holds
                                     // VARSTORE in the request: x in bytes 1 and 2, y in 3 and 4,
                                     // the layout set_dpi sends.
                                     return DpiPair{command::read_u16(reply, 1), command::read_u16(reply, 3)};
                                 });
}

Result<void> set_dpi(Device& device, std::uint16_t x, std::uint16_t y) {
    const auto& dpi = device.device_spec().dpi;
    if (!dpi) return command::not_supported();
    // A value outside the record's range is refused before anything is sent. The clamp below only
    // matters for a record wider than 100 to 45000: if it allowed 50000, a request for 48000 would
    // go out as 45000.
    if (!dpi_in_range(*dpi, y) || !dpi_in_range(*dpi, x))
        return command::invalid_argument(reason::DPI_OUT_OF_RANGE);
    x = clamp_dpi(x);
    y = clamp_dpi(y);
    using command::high_byte, command::low_byte;
    // High byte first: 800 is 0x0320 and goes out as 0x03, 0x20. The two zeros fill the seven
    // arguments SET_DPI declares.
    return command::send(device, SET_DPI, dpi->transaction_id,
                         {VARSTORE, high_byte(x), low_byte(x), high_byte(y), low_byte(y), 0x00, 0x00});
}

Result<DpiStages> get_dpi_stages(Device& device) {
    const auto& dpi = device.device_spec().dpi;
    if (!dpi) return command::not_supported();
    return command::decode_reply(
        command::exchange(device, GET_DPI_STAGES, dpi->transaction_id, {VARSTORE}), [](const Report& reply) {
            DpiStages result;
            // Passed on as the device gave it, without a check against the count, so a caller has
            // to test it before using it as a position, as the probe does.
            result.active = reply.args[1];
            // The count comes from the device, so it is capped before it drives the loop: a reply
            // claiming 200 stages yields 11. A count of zero gives an empty list, not an error.
            const std::size_t count = std::min<std::size_t>(reply.args[2], STAGE_SLOTS_READ);
            result.stages.reserve(count);
            for (std::size_t k = 0; k < count; ++k) {
                // Slot 1 starts at 3 + 7 = 10, with its id there, x at 11 and y at 13. The id is
                // not read; stages keep the order of their slots.
                const std::size_t slot = STAGES_OFFSET + STAGE_SLOT_SIZE * k;
                result.stages.push_back(
                    {command::read_u16(reply, slot + 1), command::read_u16(reply, slot + 3)});
            }
            return result;
        });
}

Result<void> set_dpi_stages(Device& device, std::uint8_t active, std::span<const DpiPair> stages) {
    const auto& dpi = device.device_spec().dpi;
    if (!dpi) return command::not_supported();
    // A record with max_stages 0 refuses every list here, while get_dpi_stages still works with
    // it.
    if (stages.empty() || stages.size() > dpi->max_stages) {
        return command::invalid_argument(reason::STAGE_COUNT_OUT_OF_RANGE);
    }
    // The active stage counts from 1: with three stages, 1 to 3 pass.
    if (active == 0 || active > stages.size())
        return command::invalid_argument(reason::ACTIVE_STAGE_OUT_OF_RANGE);
    // The whole list is checked first, so one bad stage means that nothing is sent.
    const bool all_in_range = std::ranges::all_of(stages, [&](const DpiPair& stage) {
        return dpi_in_range(*dpi, stage.x) && dpi_in_range(*dpi, stage.y);
    });
    if (!all_in_range) return command::invalid_argument(reason::STAGE_DPI_OUT_OF_RANGE);

    const std::size_t sent = std::min(stages.size(), STAGE_SLOTS_SENT);
    // Zero-initialised and always full length, so slots without a stage and the two spare bytes of
    // each slot go out as zeros.
    std::array<std::uint8_t, STAGES_OFFSET + STAGE_SLOTS_SENT * STAGE_SLOT_SIZE> args{};
    args[0] = VARSTORE;
    args[1] = active;
    args[2] = static_cast<std::uint8_t>(sent);
    for (std::size_t k = 0; k < sent; ++k) {
        const std::size_t slot = STAGES_OFFSET + STAGE_SLOT_SIZE * k;
        const std::uint16_t x = clamp_dpi(stages[k].x);
        const std::uint16_t y = clamp_dpi(stages[k].y);
        // Slot ids count from 0, unlike the active stage in argument 1.
        args[slot] = static_cast<std::uint8_t>(k);
        args[slot + 1] = command::high_byte(x);
        args[slot + 2] = command::low_byte(x);
        args[slot + 3] = command::high_byte(y);
        args[slot + 4] = command::low_byte(y);
    }
    return command::send(device, SET_DPI_STAGES, dpi->transaction_id, args);
}

Result<std::uint16_t> get_polling_rate(Device& device) {
    const auto& polling = device.device_spec().polling;
    if (!polling) return command::not_supported();
    // Decoding can fail here on an unknown code, so the reply is unpacked by hand; the exchange's
    // own error is passed on unchanged.
    auto reply = command::exchange(device, GET_POLLING_RATE, polling->transaction_id);
    if (!reply) return std::unexpected(std::move(reply.error()));
    switch (reply->args[0]) {
        case POLL_CODE_1000:
            return 1000;
        case POLL_CODE_500:
            return 500;
        case POLL_CODE_125:
            return 125;
        default:
            return command::invalid_argument(reason::UNKNOWN_POLLING_CODE);
    }
}

Result<void> set_polling_rate(Device& device, std::uint16_t rate_hz) {
    const auto& polling = device.device_spec().polling;
    if (!polling) return command::not_supported();
    // The rate must be one the record lists; nothing is rounded to a neighbouring rate.
    if (std::ranges::find(polling->rates_hz, rate_hz) == polling->rates_hz.end()) {
        return command::invalid_argument(reason::POLLING_RATE_UNSUPPORTED);
    }
    const std::uint8_t code = rate_hz == 1000  ? POLL_CODE_1000
                              : rate_hz == 125 ? POLL_CODE_125
                                               : POLL_CODE_500;
    return command::send(device, SET_POLLING_RATE, polling->transaction_id, {code});
}

}  // namespace vexil

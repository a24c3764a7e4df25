// How a simulated mouse answers one request: by class and command id, from
// its own state, echoing the request's header.
#include <algorithm>
#include <span>

#include "bus.hpp"

namespace hidsim::detail {
namespace {

// The arguments fill bytes 8 to 87 of the 90-byte report, followed by the checksum at 88 and the
// reserved byte at 89.
constexpr std::size_t ARGS_SIZE = 80;
constexpr std::size_t CHECKSUM_AT = 88;
constexpr std::uint8_t STATUS_SUCCESS = 0x02;
constexpr std::uint8_t STATUS_TIMEOUT = 0x04;
constexpr std::uint8_t STATUS_NOT_SUPPORTED = 0x05;
constexpr std::uint8_t LIGHTING_CLASS = 0x0f;
constexpr std::size_t STAGE_SLOTS = 11;  // 3 + 11 * 7 = 80 argument bytes
constexpr std::size_t SERIAL_SIZE = 22;

using Args = std::span<std::uint8_t, ARGS_SIZE>;

// High byte first: 0x06, 0x40 gives 0x0640 = 1600. Both `at` and `at + 1` must lie below 80.
std::uint16_t get16(Args args, std::size_t at) {
    return static_cast<std::uint16_t>(args[at] << 8 | args[at + 1]);
}

// The inverse of get16(): 1600 is stored as 0x06, 0x40.
void put16(Args args, std::size_t at, std::uint16_t value) {
    args[at] = static_cast<std::uint8_t>(value >> 8);
    args[at + 1] = static_cast<std::uint8_t>(value);
}

// data_size is a byte taken from the request and can claim up to 255, so it is capped at the 80
// bytes that exist.
std::vector<std::uint8_t> leading(Args args, std::uint8_t data_size) {
    const auto kept = args.first(std::min<std::size_t>(data_size, ARGS_SIZE));
    return {kept.begin(), kept.end()};
}

// A handler reads a set's arguments into the state, or fills a get's reply
// arguments from it; `args` starts as the request's arguments.
using Handler = void (*)(MouseState&, Args, std::uint8_t data_size);

// Ties a class and id to its handler. The handlers capture nothing, so they convert to plain
// function pointers and the table can be constexpr.
struct Command {
    std::uint16_t key;
    Handler handle;
};

// Looked up by key, first match wins; a key that is not here is answered as not supported. Gets
// have the top bit of their id set, so 0x05 sets what 0x85 reads. The set handlers leave the
// arguments alone, and the reply echoes them.
constexpr std::array COMMANDS = {
    Command{command_key(0x00, 0x05), [](MouseState& s, Args a, std::uint8_t) { s.polling_code = a[0]; }},
    Command{command_key(0x00, 0x85), [](MouseState& s, Args a, std::uint8_t) { a[0] = s.polling_code; }},
    Command{command_key(0x00, 0x81),
            [](MouseState& s, Args a, std::uint8_t) {
                a[0] = s.firmware_major;
                a[1] = s.firmware_minor;
            }},
    Command{command_key(0x00, 0x82),
            [](MouseState& s, Args a, std::uint8_t) {
                // Writes all 22 bytes, zeros after the text, because the arguments still hold the
                // request's bytes and those would otherwise follow a short serial.
                for (std::size_t i = 0; i < SERIAL_SIZE; ++i) {
                    a[i] = i < s.serial.size() ? static_cast<std::uint8_t>(s.serial[i]) : 0;
                }
            }},
    Command{command_key(0x04, 0x05),
            [](MouseState& s, Args a, std::uint8_t) {
                s.dpi_x = get16(a, 1);
                s.dpi_y = get16(a, 3);
            }},
    Command{command_key(0x04, 0x85),
            [](MouseState& s, Args a, std::uint8_t) {
                put16(a, 1, s.dpi_x);
                put16(a, 3, s.dpi_y);
            }},
    Command{command_key(0x04, 0x06),
            [](MouseState& s, Args a, std::uint8_t) {
                s.active_stage = a[1];
                s.stages.clear();
                // Each stage takes 7 bytes from argument 3 on, with x at offset 1 and y at offset
                // 3 of its slot: stage 1 has x at 11 and y at 13. The cap matters because the
                // count comes from the request; at 11 slots the last y ends at 77, inside the 80
                // bytes.
                for (std::size_t k = 0; k < std::min<std::size_t>(a[2], STAGE_SLOTS); ++k) {
                    s.stages.push_back({get16(a, 4 + 7 * k), get16(a, 6 + 7 * k)});
                }
            }},
    Command{command_key(0x04, 0x86),
            [](MouseState& s, Args a, std::uint8_t) {
                a[1] = s.active_stage;
                a[2] = static_cast<std::uint8_t>(std::min<std::size_t>(s.stages.size(), 0xff));
                // The records stop at the 11 slots that fit, whatever the length of the list. The
                // last two bytes of each slot are zeroed since they would otherwise show the
                // request's bytes.
                for (std::size_t k = 0; k < std::min(s.stages.size(), STAGE_SLOTS); ++k) {
                    a[3 + 7 * k] = static_cast<std::uint8_t>(k);
                    put16(a, 4 + 7 * k, s.stages[k].x);
                    put16(a, 6 + 7 * k, s.stages[k].y);
                    a[8 + 7 * k] = 0;
                    a[9 + 7 * k] = 0;
                }
            }},
    Command{command_key(0x07, 0x80), [](MouseState& s, Args a, std::uint8_t) { a[1] = s.battery_level; }},
    Command{command_key(0x07, 0x84), [](MouseState& s, Args a, std::uint8_t) { a[1] = s.charging ? 1 : 0; }},
    Command{command_key(0x07, 0x81), [](MouseState& s, Args a, std::uint8_t) { a[0] = s.low_threshold; }},
    Command{command_key(0x07, 0x01), [](MouseState& s, Args a, std::uint8_t) { s.low_threshold = a[0]; }},
    Command{command_key(0x07, 0x83),
            [](MouseState& s, Args a, std::uint8_t) { put16(a, 0, s.idle_seconds); }},
    Command{command_key(0x07, 0x03),
            [](MouseState& s, Args a, std::uint8_t) { s.idle_seconds = get16(a, 0); }},
    Command{command_key(0x0f, 0x84),
            [](MouseState& s, Args a, std::uint8_t) {
                // Uses find and not [], so reading an LED does not add it to the map. An LED that
                // was never set reads as 0xff.
                const auto led = s.brightness.find(a[1]);
                a[2] = led == s.brightness.end() ? 0xff : led->second;
            }},
    Command{command_key(0x0f, 0x04), [](MouseState& s, Args a, std::uint8_t) { s.brightness[a[1]] = a[2]; }},
    Command{command_key(0x0f, 0x02),
            [](MouseState& s, Args a, std::uint8_t size) { s.last_effect_args = leading(a, size); }},
    Command{command_key(0x0f, 0x03),
            [](MouseState& s, Args a, std::uint8_t size) { s.last_matrix_args = leading(a, size); }},
};

// Also true for 0x00 and 0x01: a status fault with one of these still lets a set change the state.
bool is_success(std::uint8_t status) { return status <= STATUS_SUCCESS; }

// The status the mouse's groups give a request before any command runs:
// another transaction id, a group it lacks, an LED it does not have.
std::optional<std::uint8_t> group_status(const MouseConfig& config, const ReportBytes& request) {
    const std::optional<Group> group = group_of(request[6], request[7]);
    // A command that belongs to no group skips these checks and is judged by the command table
    // alone.
    if (!group) return std::nullopt;
    const auto ids = config.transaction_ids.find(*group);
    // Tested first, so a wrong transaction id times out even for a group the mouse lacks. With ids
    // {0x1f}, a request carrying 0x3f gets 0x04. A group without an entry accepts any id.
    if (ids != config.transaction_ids.end() && !ids->second.contains(request[1])) return STATUS_TIMEOUT;
    if (config.absent_groups.contains(*group)) return STATUS_NOT_SUPPORTED;
    // The LED id is the second argument byte, request[9]. Without a configured LED set every id
    // passes.
    if (*group == Group::Lighting && config.led_ids && !config.led_ids->contains(request[ARGS_AT + 1]))
        return STATUS_NOT_SUPPORTED;
    return std::nullopt;
}

}  // namespace

Faults effective_faults(const MouseConfig& config, std::uint16_t key) {
    Faults result = config.faults;
    const auto found = config.command_faults.find(key);
    if (found == config.command_faults.end()) {
        return result;
    }
    const Faults& specific = found->second;
    // Copies only a fault that is set, so a command's entry can replace a mouse-wide fault but not
    // switch it off.
    const auto take = [](auto& field, const auto& over) {
        if (over) field = over;
    };
    // Each field is named by hand: a new member of Faults needs its own line here, or its
    // per-command value is ignored.
    take(result.open_error, specific.open_error);
    take(result.write_error, specific.write_error);
    take(result.read_error, specific.read_error);
    take(result.read_length, specific.read_length);
    take(result.status, specific.status);
    take(result.reply_class, specific.reply_class);
    take(result.reply_id, specific.reply_id);
    take(result.reply_remaining, specific.reply_remaining);
    take(result.reply_transaction_id, specific.reply_transaction_id);
    take(result.reply_protocol_type, specific.reply_protocol_type);
    take(result.reply_data_size, specific.reply_data_size);
    take(result.reply_args, specific.reply_args);
    return result;
}

ReportBytes answer(MouseConfig& config, const ReportBytes& request) {
    ReportBytes reply = request;  // echoes the header and starts from the arguments
    const std::uint16_t key = command_key(request[6], request[7]);
    const Faults faults = effective_faults(config, key);
    // A view into the reply itself, so what a handler writes is already in place.
    const Args args{reply.data() + ARGS_AT, ARGS_SIZE};

    const auto* command = std::ranges::find(COMMANDS, key, &Command::key);
    const std::optional<std::uint8_t> refused = group_status(config, request);
    const bool known = command != COMMANDS.end() && !config.unsupported_commands.contains(key) && !refused;
    // A status fault wins, then the group's refusal, then the result of the command lookup.
    reply[0] = faults.status.value_or(refused.value_or(known ? STATUS_SUCCESS : STATUS_NOT_SUPPORTED));
    if (known) {
        // A refused command leaves the state as it was.
        MouseState next = config.state;
        // Works on a copy of the state. A known command runs even when a fault forces an error
        // status, so the reply still carries its arguments, but the copy is kept only if the
        // status counts as success.
        command->handle(next, args, request[5]);
        if (is_success(reply[0])) {
            config.state = std::move(next);
        }
    }

    // The reply faults go in after the handler, so they have the last word, and before seal(), so
    // the checksum matches the altered bytes.
    if (faults.reply_transaction_id) reply[1] = *faults.reply_transaction_id;
    if (faults.reply_remaining) {
        // High byte first: 0x0102 becomes 0x01, 0x02.
        reply[2] = static_cast<std::uint8_t>(*faults.reply_remaining >> 8);
        reply[3] = static_cast<std::uint8_t>(*faults.reply_remaining);
    }
    if (faults.reply_protocol_type) reply[4] = *faults.reply_protocol_type;
    if (faults.reply_data_size) reply[5] = *faults.reply_data_size;
    if (faults.reply_class) reply[6] = *faults.reply_class;
    if (faults.reply_id) reply[7] = *faults.reply_id;
    if (faults.reply_args) {
        // Clears what the handler wrote, so a list shorter than 80 bytes is followed by zeros; a
        // longer one is cut.
        std::ranges::fill(args, 0);
        std::copy_n(faults.reply_args->begin(), std::min(faults.reply_args->size(), ARGS_SIZE), args.begin());
    }

    seal(reply);
    return reply;
}

// XORs bytes 2 to 87, leaving out the status and the transaction id, so changing those two does
// not alter the checksum. If only bytes 5 to 7 are non-zero, with 0x02, 0x07 and 0x80, the result
// is 0x85. Call it after the last change to the covered bytes.
void seal(ReportBytes& report) {
    std::uint8_t checksum = 0;
    for (std::size_t i = 2; i < CHECKSUM_AT; ++i) checksum ^= report[i];
    report[CHECKSUM_AT] = checksum;
    report[CHECKSUM_AT + 1] = 0;
}

}  // namespace hidsim::detail

namespace hidsim {

// Gets and sets of one feature share a group, so transaction ids and absence apply to both. No
// group means group_status() has no objection.
std::optional<Group> group_of(std::uint8_t command_class, std::uint8_t command_id) {
    switch (command_class) {
        case 0x00:
            if (command_id == 0x81) return Group::Firmware;
            if (command_id == 0x82) return Group::Serial;
            if (command_id == 0x05 || command_id == 0x85) return Group::Polling;
            return std::nullopt;
        case 0x04:
            return Group::Dpi;
        case 0x07:
            // Everything in this class but the idle pair counts as battery, including ids the
            // command table does not know.
            return command_id == 0x03 || command_id == 0x83 ? Group::Idle : Group::Battery;
        case detail::LIGHTING_CLASS:
            return Group::Lighting;
        default:
            return std::nullopt;
    }
}

}  // namespace hidsim

// Brightness and effects of one lighting zone.
#include <algorithm>
#include <array>

#include "command.hpp"
#include "vexil/hid.hpp"

namespace vexil {
namespace {

using command::Command;
using command::VARSTORE;

// In the set commands the third number matches the argument bytes of a full request: 3 for a
// brightness, 6 for an effect without colour, then 3 more per colour, so 9 and 12 (0x0c). Adding
// an argument to a request means changing its number here too.
constexpr Command GET_BRIGHTNESS{0x0f, 0x84, 0x03};
constexpr Command SET_BRIGHTNESS{0x0f, 0x04, 0x03};
constexpr Command SET_EFFECT_NO_COLOUR{0x0f, 0x02, 0x06};
constexpr Command SET_EFFECT_WITH_COLOUR{0x0f, 0x02, 0x09};
constexpr Command SET_EFFECT_TWO_COLOURS{0x0f, 0x02, 0x0c};
// 0x0e is 14: the 5 leading bytes of the row plus 3 colours of 3 bytes, so it has to change
// together with COLOUR_ROW_REPEATS.
constexpr Command SET_COLOUR_ROW{0x0f, 0x03, 0x0e};

// A static colour sent as a colour row: the custom mode to switch to, and
// how many times the row repeats the colour.
constexpr std::uint8_t CUSTOM_MODE = 0x08;
constexpr std::size_t COLOUR_ROW_REPEATS = 3;

// Arg 2 of an effect request: the effect family.
constexpr std::uint8_t FAMILY_OFF = 0x00;
constexpr std::uint8_t FAMILY_STATIC = 0x01;
constexpr std::uint8_t FAMILY_BREATH = 0x02;
constexpr std::uint8_t FAMILY_SPECTRUM = 0x03;
constexpr std::uint8_t FAMILY_REACTIVE = 0x05;

// Arg 3 of a breathing request: how many colours it cycles (0: random).
constexpr std::uint8_t BREATH_RANDOM = 0x00;
constexpr std::uint8_t BREATH_ONE = 0x01;
constexpr std::uint8_t BREATH_TWO = 0x02;

// A record may name a separate id for brightness requests; without one they use the same id as the
// effects.
[[nodiscard]] std::uint8_t brightness_transaction_id(const LightingCaps& lighting) noexcept {
    return lighting.quirks.brightness_transaction_id.value_or(lighting.transaction_id);
}

[[nodiscard]] bool lists_effect(const LightingCaps& lighting, EffectKind kind) noexcept {
    return std::ranges::find(lighting.effects, kind) != lighting.effects.end();
}

// Needs two requests, the mode first. If that one fails, the row is not sent and its error is
// returned; if the row fails, the mode request has already gone through and is not undone.
Result<void> set_static_as_colour_row(Device& device, std::uint8_t transaction_id, Rgb colour) {
    auto mode = command::send(device, SET_EFFECT_NO_COLOUR, transaction_id, {0x00, 0x00, CUSTOM_MODE});
    if (!mode) return mode;
    std::array<std::uint8_t, 5 + 3 * COLOUR_ROW_REPEATS> row{0x00, 0x00, 0x00, 0x00, 0x02};
    for (std::size_t i = 0; i < COLOUR_ROW_REPEATS; ++i) {
        // The colours start after the 5 leading bytes: the first fills 5 to 7 and the third 11 to
        // 13, the end of the 14-byte row.
        row[5 + 3 * i] = colour.r;
        row[6 + 3 * i] = colour.g;
        row[7 + 3 * i] = colour.b;
    }
    return command::send(device, SET_COLOUR_ROW, transaction_id, row);
}

}  // namespace

Result<std::uint8_t> get_brightness(Device& device, const Zone& zone) {
    const DeviceSpec& spec = device.device_spec();
    if (!spec.lighting) return command::not_supported();
    // The request names the storage and the LED in args 0 and 1, and the level is read from arg 2,
    // the same place where set_brightness writes it.
    return command::decode_reply(
        command::exchange(device, GET_BRIGHTNESS, brightness_transaction_id(*spec.lighting),
                          {VARSTORE, zone.led_id}),
        [](const Report& reply) { return reply.args[2]; });
}

// The level goes out as given, over the whole range 0 to 255, with no clamping.
Result<void> set_brightness(Device& device, const Zone& zone, std::uint8_t brightness) {
    const DeviceSpec& spec = device.device_spec();
    if (!spec.lighting) return command::not_supported();
    return command::send(device, SET_BRIGHTNESS, brightness_transaction_id(*spec.lighting),
                         {VARSTORE, zone.led_id, brightness});
}

Result<void> set_effect(Device& device, const Zone& zone, const Effect& effect) {
    const DeviceSpec& spec = device.device_spec();
    if (!spec.lighting) return command::not_supported();
    // Tested before the colour-row quirk, so a static effect the record does not list is refused
    // on that path as well.
    if (!lists_effect(*spec.lighting, effect.kind)) return command::not_supported();
    const std::uint8_t txn = spec.lighting->transaction_id;
    // The row path takes only the colour: the zone's LED id is not part of either request.
    if (effect.kind == EffectKind::Static && spec.lighting->quirks.static_as_colour_row) {
        return set_static_as_colour_row(device, txn, effect.color);
    }

    const std::uint8_t led = zone.led_id;
    const Rgb& c = effect.color;
    const Rgb& c2 = effect.color2;
    // In each request below, arg 5 is the number of colours that follow, which fixes the length:
    // none gives 6 bytes, one gives 9, two give 12. The command constant has to match that count.
    switch (effect.kind) {
        case EffectKind::Off:
            return command::send(device, SET_EFFECT_NO_COLOUR, txn,
                                 {VARSTORE, led, FAMILY_OFF, 0x00, 0x00, 0x00});
        case EffectKind::Static:
            return command::send(device, SET_EFFECT_WITH_COLOUR, txn,
                                 {VARSTORE, led, FAMILY_STATIC, 0x00, 0x00, 0x01, c.r, c.g, c.b});
        case EffectKind::Spectrum:
            return command::send(device, SET_EFFECT_NO_COLOUR, txn,
                                 {VARSTORE, led, FAMILY_SPECTRUM, 0x00, 0x00, 0x00});
        case EffectKind::BreathRandom:
            return command::send(device, SET_EFFECT_NO_COLOUR, txn,
                                 {VARSTORE, led, FAMILY_BREATH, BREATH_RANDOM, 0x00, 0x00});
        case EffectKind::BreathSingle:
            return command::send(device, SET_EFFECT_WITH_COLOUR, txn,
                                 {VARSTORE, led, FAMILY_BREATH, BREATH_ONE, 0x00, 0x01, c.r, c.g, c.b});
        case EffectKind::BreathDual:
            return command::send(
                device, SET_EFFECT_TWO_COLOURS, txn,
                {VARSTORE, led, FAMILY_BREATH, BREATH_TWO, 0x00, 0x02, c.r, c.g, c.b, c2.r, c2.g, c2.b});
        case EffectKind::Reactive: {
            // An out-of-range speed is moved to the nearest limit instead of being refused. It
            // travels in arg 4, which the other effects leave at zero.
            const std::uint8_t speed = std::clamp(effect.speed, REACTIVE_SPEED_MIN, REACTIVE_SPEED_MAX);
            return command::send(device, SET_EFFECT_WITH_COLOUR, txn,
                                 {VARSTORE, led, FAMILY_REACTIVE, 0x00, speed, 0x01, c.r, c.g, c.b});
        }
    }
    // Only reachable with a kind outside the enum, which no record lists.
    return command::not_supported();
}

}  // namespace vexil

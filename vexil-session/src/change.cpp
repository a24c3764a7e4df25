// The writes a program can make: one library command each, and what a
// success changes in the snapshot.
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

#include "vexil/session.hpp"

namespace vexil::session {
namespace {

// Joins several lambdas into one callable, so std::visit picks the one whose parameter matches the
// alternative held. The visits below use no catch-all lambda, so a new Change alternative fails to
// compile until change_label, send_change and patch_state each handle it.
template <typename... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
// Spelled out for clang 16 (the fuzz build), which does not deduce it for
// an aggregate.
template <typename... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// The lambda is called in place at compile time: row 0 must hold the kind with value 0, row 1 the
// kind with value 1, and so on. A row out of place stops the build.
static_assert(
    [] {
        for (std::size_t i = 0; i < EFFECTS.size(); ++i) {
            if (static_cast<std::size_t>(EFFECTS[i].kind) != i) return false;
        }
        return true;
    }(),
    "effect rows must follow the order of EffectKind");

}  // namespace

// Matches the whole name, case included, and gives nullopt for an unknown one. The models file's
// effect list is checked through this too.
std::optional<EffectKind> find_effect(std::string_view name) noexcept {
    for (const EffectInfo& effect : EFFECTS) {
        if (effect.name == name) return effect.kind;
    }
    return std::nullopt;
}

// Arguments the kind has no use for are ignored: Static drops `color2` and `speed`, while Reactive
// takes `speed` and `color` but not `color2`.
Effect effect_of(EffectKind kind, Rgb color, Rgb color2, std::uint8_t speed) noexcept {
    switch (kind) {
        case EffectKind::Off:
            return Effect::off();
        case EffectKind::Static:
            return Effect::static_color(color);
        case EffectKind::Spectrum:
            return Effect::spectrum();
        case EffectKind::BreathRandom:
            return Effect::breath_random();
        case EffectKind::BreathSingle:
            return Effect::breath_single(color);
        case EffectKind::BreathDual:
            return Effect::breath_dual(color, color2);
        case EffectKind::Reactive:
            return Effect::reactive(speed, color);
    }
    // There is no default case, so `kind` must be one of the named enumerators: with any other
    // value, reaching this call is undefined behaviour.
    std::unreachable();
}

std::string_view change_label(const Change& change) noexcept {
    return std::visit(Overloaded{
                          [](const SetDpi&) { return std::string_view{"set DPI"}; },
                          [](const SetDpiStages&) { return std::string_view{"set DPI stages"}; },
                          [](const SetPollingRate&) { return std::string_view{"set polling rate"}; },
                          [](const SetBrightness&) { return std::string_view{"set brightness"}; },
                          [](const SetEffect&) { return std::string_view{"set effect"}; },
                          [](const SetLowBatteryThreshold&) { return std::string_view{"set threshold"}; },
                          [](const SetIdleTime&) { return std::string_view{"set idle"}; },
                      },
                      change);
}

// Only sends: the snapshot is left to patch_state. std::visit needs one return type from all the
// lambdas, so every library command here has to yield the same Result<void>.
Result<void> send_change(Device& device, const Change& change) {
    return std::visit(
        Overloaded{
            [&](const SetDpi& c) { return set_dpi(device, c.dpi.x, c.dpi.y); },
            [&](const SetDpiStages& c) { return set_dpi_stages(device, c.active, c.stages); },
            [&](const SetPollingRate& c) { return set_polling_rate(device, c.rate_hz); },
            [&](const SetBrightness& c) { return set_brightness(device, c.zone, c.brightness); },
            [&](const SetEffect& c) { return set_effect(device, c.zone, c.effect); },
            [&](const SetLowBatteryThreshold& c) { return set_low_battery_threshold(device, c.percent); },
            [&](const SetIdleTime& c) { return set_idle_time(device, c.seconds); },
        },
        change);
}

// Call it only after the device has accepted the change. It records the requested values without
// reading anything back.
void patch_state(DeviceState& state, const DeviceSpec& spec, const Change& change) {
    std::visit(Overloaded{
                   [&](const SetDpi& c) { state.dpi = c.dpi; },
                   [&](const SetDpiStages& c) {
                       // The stages come first here and the active stage second, the reverse of
                       // the argument order in set_dpi_stages. `state.dpi` keeps its earlier
                       // value.
                       state.stages = DpiStages{c.stages, c.active};
                   },
                   [&](const SetPollingRate& c) { state.polling_rate_hz = c.rate_hz; },
                   [&](const SetBrightness& c) { keep_brightness(state, spec, c.zone, c.brightness); },
                   [](const SetEffect&) {
                       // Nothing to record: an effect cannot be read back.
                   },
                   [&](const SetLowBatteryThreshold& c) {
                       // Without a battery reading there is no status to patch.
                       if (state.battery) {
                           state.battery->low_threshold_percent = c.percent;
                       }
                   },
                   [&](const SetIdleTime& c) { state.idle_seconds = c.seconds; },
               },
               change);
}

// The order matters: the snapshot is patched only once the write has succeeded, so after a failure
// it still holds the earlier values and the caller gets the command's error.
Result<void> apply_change(Device& device, DeviceState& state, const Change& change) {
    Result<void> sent = send_change(device, change);
    if (sent) {
        patch_state(state, device.device_spec(), change);
    }
    return sent;
}

}  // namespace vexil::session

// Reading the values of `vexil set` from their text, strictly: a value that
// is not exactly what the syntax allows is refused, with the reason.
#pragma once

#include <concepts>
#include <cstdint>
#include <expected>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>
#include <vexil/hid.hpp>

namespace vexil::cli {

// Plain decimal digits only: no sign, space, prefix or exponent.
[[nodiscard]] bool is_decimal(std::string_view text);

// Plain decimal digits only (no sign, space, prefix or exponent) within
// [min, max]; otherwise the reason, for the message after the option's name.
[[nodiscard]] std::expected<unsigned long, std::string> parse_decimal(std::string_view text,
                                                                      unsigned long min, unsigned long max);

template <std::unsigned_integral T>
[[nodiscard]] std::expected<T, std::string> parse_number(std::string_view text, T min = 0,
                                                         T max = std::numeric_limits<T>::max()) {
    const auto value = parse_decimal(text, min, max);
    if (!value) return std::unexpected(value.error());
    return static_cast<T>(*value);
}

// "N" (both axes) or "XxY".
[[nodiscard]] std::expected<DpiPair, std::string> parse_dpi_pair(std::string_view text);
// Comma-separated pairs, none empty.
[[nodiscard]] std::expected<std::vector<DpiPair>, std::string> parse_stage_list(std::string_view text);

// Exactly six hex digits, RRGGBB.
[[nodiscard]] std::expected<Rgb, std::string> parse_color(std::string_view text);

// The command-line names of the effects, in EffectKind order.
[[nodiscard]] std::span<const std::string_view> effect_names();
[[nodiscard]] std::optional<EffectKind> parse_effect_name(std::string_view name);

// The effect with the data its kind takes. A colour the kind needs must be
// given, and one it does not take must not be; speed defaults to 2.
struct EffectOptions {
    std::optional<Rgb> color;
    std::optional<Rgb> color2;
    std::optional<std::uint8_t> speed;
};
[[nodiscard]] std::expected<Effect, std::string> make_effect(EffectKind kind, const EffectOptions& options);

// The record's zone named `name` (any case), or its first zone; an unknown
// name is refused with the list of valid ones.
[[nodiscard]] std::expected<Zone, std::string> find_zone(const LightingCaps& lighting,
                                                         const std::optional<std::string>& name);

}  // namespace vexil::cli

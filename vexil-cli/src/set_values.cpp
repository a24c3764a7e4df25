/*
 * Turns option text into typed values, returning either the value or a message that says what was
 * wrong. The numeric parsers build on each other: a stage list is split into DPI pairs, a pair
 * into numbers, and numbers go through parse_decimal. They check syntax and integer range only,
 * not what a given mouse supports. Effects and zones are matched against the session layer's table
 * and the device's lighting record.
 */
#include "set_values.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <utility>
#include <vexil/session.hpp>

namespace vexil::cli {
namespace {

constexpr std::size_t COLOR_DIGITS = 6;

// The command-line names, in EffectKind order.
constexpr std::array<std::string_view, session::EFFECTS.size()> EFFECT_NAMES = [] {
    // Filled at compile time from the session layer's table, so the two cannot drift apart.
    std::array<std::string_view, session::EFFECTS.size()> names{};
    for (std::size_t i = 0; i < names.size(); ++i) names[i] = session::EFFECTS[i].name;
    return names;
}();

}  // namespace

bool is_decimal(std::string_view text) {
    // The digits are compared directly, so the locale has no influence. Empty text is refused
    // explicitly because all_of is true for it.
    return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

std::expected<unsigned long, std::string> parse_decimal(std::string_view text, unsigned long min,
                                                        unsigned long max) {
    unsigned long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // On overflow from_chars still consumes all the digits, so a number too large for unsigned
    // long passes this check and gets the range message below, not this one.
    if (!is_decimal(text) || end != text.data() + text.size() || error == std::errc::invalid_argument) {
        return std::unexpected(fmt::format("'{}' is not a decimal number", text));
    }
    // Overflow is tested first, because from_chars leaves value unchanged then and the 0 could
    // pass as in range.
    if (error == std::errc::result_out_of_range || value < min || value > max) {
        return std::unexpected(fmt::format("'{}' is not in the range {} to {}", text, min, max));
    }
    return value;
}

std::expected<DpiPair, std::string> parse_dpi_pair(std::string_view text) {
    const std::size_t separator = text.find('x');
    // Without an 'x', find gives npos and substr takes the whole text: "1600" becomes 1600 on both
    // axes, and "800x1600" gives 800 and 1600. "70000" is refused, as it exceeds 65535.
    const auto x = parse_number<std::uint16_t>(text.substr(0, separator));
    if (!x) return std::unexpected(x.error());
    if (separator == std::string_view::npos) return DpiPair{*x, *x};
    // Only the first 'x' separates, so "1x2x3" fails here on "2x3", and "800x" fails on the empty
    // rest.
    const auto y = parse_number<std::uint16_t>(text.substr(separator + 1));
    if (!y) return std::unexpected(y.error());
    return DpiPair{*x, *y};
}

std::expected<std::vector<DpiPair>, std::string> parse_stage_list(std::string_view text) {
    std::vector<DpiPair> stages;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        // For "800,1600x800" the first item has length 3 - 0 and the next starts at 4; with no
        // further comma, npos takes the rest.
        const std::string_view item =
            text.substr(start, comma == std::string_view::npos ? comma : comma - start);
        // Catches empty text, doubled commas and a trailing comma, after which start equals the
        // size and substr gives an empty view.
        if (item.empty()) return std::unexpected(fmt::format("'{}' has an empty stage", text));
        const auto stage = parse_dpi_pair(item);
        // Stages are counted from 1 in the message, so a bad second item is reported as stage 2.
        if (!stage) return std::unexpected(fmt::format("stage {}: {}", stages.size() + 1, stage.error()));
        stages.push_back(*stage);
        if (comma == std::string_view::npos) return stages;
        start = comma + 1;
    }
}

std::expected<Rgb, std::string> parse_color(std::string_view text) {
    const bool hex = text.size() == COLOR_DIGITS && std::ranges::all_of(text, [](char c) {
                         // isxdigit is undefined for negative values, which a plain char may hold,
                         // hence the cast.
                         return std::isxdigit(static_cast<unsigned char>(c));
                     });
    if (!hex) return std::unexpected(fmt::format("'{}' is not a colour as 6 hex digits RRGGBB", text));
    const auto channel = [&](std::size_t i) {
        std::uint8_t value = 0;
        // The error is not checked because all six characters are known to be hex digits. "ff8000"
        // gives 255, 128 and 0.
        std::from_chars(text.data() + i, text.data() + i + 2, value, 16);
        return value;
    };
    return Rgb{channel(0), channel(2), channel(4)};
}

// The span views a static array, so it stays valid for the whole run.
std::span<const std::string_view> effect_names() { return EFFECT_NAMES; }

std::optional<EffectKind> parse_effect_name(std::string_view name) { return session::find_effect(name); }

std::expected<Effect, std::string> make_effect(EffectKind kind, const EffectOptions& options) {
    const session::EffectInfo& effect = session::effect_info(kind);
    const std::string_view name = effect.name;
    const bool takes_color = effect.takes_color;
    const bool takes_color2 = effect.takes_color2;
    const bool takes_speed = effect.takes_speed;
    // Missing and surplus colours are both refused, so an option is never silently ignored. A
    // missing speed is no error, as it has a default.
    if (takes_color && !options.color) return std::unexpected(fmt::format("{} needs --color", name));
    if (takes_color2 && !options.color2) return std::unexpected(fmt::format("{} needs --color2", name));
    if (!takes_color && options.color) return std::unexpected(fmt::format("{} takes no --color", name));
    if (!takes_color2 && options.color2) return std::unexpected(fmt::format("{} takes no --color2", name));
    if (!takes_speed && options.speed) return std::unexpected(fmt::format("{} takes no --speed", name));

    // The empty colours are reached only for kinds that take none, since the checks above have
    // refused the other cases.
    return session::effect_of(kind, options.color.value_or(Rgb{}), options.color2.value_or(Rgb{}),
                              options.speed.value_or(session::DEFAULT_REACTIVE_SPEED));
}

std::expected<Zone, std::string> find_zone(const LightingCaps& lighting,
                                           const std::optional<std::string>& name) {
    // Needs at least one zone, which the caller must ensure; zone_for does so before calling.
    if (!name) return lighting.zones.front();
    // The qualifier selects the library's lookup and not this function of the same name. The zone
    // found is returned as a copy.
    if (const Zone* found = vexil::find_zone(lighting, *name)) return *found;
    std::vector<std::string_view> names;
    for (const Zone& zone : lighting.zones) names.push_back(zone.name);
    return std::unexpected(
        fmt::format("--zone: unknown zone '{}'; this device has {}", *name, fmt::join(names, ", ")));
}

}  // namespace vexil::cli

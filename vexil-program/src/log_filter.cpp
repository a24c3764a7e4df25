// The target=level log filter and the loggers it configures.
#include <fmt/format.h>
#include <spdlog/logger.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <array>
#include <memory>
#include <ranges>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "vexil/program.hpp"

namespace vexil::program {
namespace {

using spdlog::level::level_enum;

constexpr std::string_view WHITESPACE = " \t\n\v\f\r";

// Returns a view into the text it is given, so the result must not outlive that text. For " a=b "
// first is 1 and the last kept position is 3, which gives a length of 3.
std::string_view trim(std::string_view text) {
    const auto first = text.find_first_not_of(WHITESPACE);
    // Blank text has to leave here, because substr with npos as its start throws.
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(WHITESPACE) - first + 1);
}

bool is_word_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// A target is one or more words of [A-Za-z0-9_] joined by "::".
bool is_valid_target(std::string_view target) {
    // "a::b" splits into a and b; "a::" leaves an empty last part and "a:b" stays one part holding
    // a colon, so both are refused. The separator is a string_view because a bare literal would
    // bring its terminating NUL into the pattern.
    for (const auto part : std::views::split(target, std::string_view{"::"})) {
        if (part.empty() || !std::ranges::all_of(part, is_word_char)) {
            return false;
        }
    }
    // Splitting empty text yields no parts, so the loop alone would accept it.
    return !target.empty();
}

// True when directive_target names target itself or one of its "::" parents.
bool covers(std::string_view directive_target, std::string_view target) {
    // The prefix must end at the end of target or at a "::", so "hid" covers "hid::usb" but not
    // "hidden".
    return target.starts_with(directive_target) && (target.size() == directive_target.size() ||
                                                    target.substr(directive_target.size()).starts_with("::"));
}

}  // namespace

std::optional<level_enum> parse_log_level(std::string_view word) {
    static constexpr std::array<std::pair<std::string_view, level_enum>, 10> WORDS{{
        {"trace", level_enum::trace},
        {"debug", level_enum::debug},
        {"info", level_enum::info},
        {"warn", level_enum::warn},
        {"warning", level_enum::warn},
        {"error", level_enum::err},
        {"err", level_enum::err},
        {"critical", level_enum::critical},
        {"off", level_enum::off},
        {"none", level_enum::off},
    }};
    for (const auto& [name, level] : WORDS) {
        // The names are lower case; the word may be in any case.
        if (std::ranges::equal(word, name, [](char w, char n) {
                // The cast matters where char is signed: tolower is undefined for negative values,
                // which non-ASCII bytes would give.
                return std::tolower(static_cast<unsigned char>(w)) == n;
            })) {
            return level;
        }
    }
    return std::nullopt;
}

// "info, a=debug, b" gives a fallback of info, a at debug and b at trace. Empty items, as in
// "a=warn,,", are dropped without a warning.
LogFilter parse_log_filter(std::string_view text) {
    LogFilter filter;
    for (const auto range : std::views::split(text, ',')) {
        const std::string_view item = trim(std::string_view{range.begin(), range.end()});
        if (item.empty()) {
            continue;
        }
        // Only records the warning; the loop then goes on to the next item, so one bad directive
        // does not affect the others.
        const auto skip = [&](std::string_view why) {
            filter.warnings.push_back(fmt::format("invalid log directive '{}' ({}), ignoring it", item, why));
        };
        const auto equals = item.find('=');
        if (equals == std::string_view::npos) {
            // A bare word is a level for everything else, or a target with
            // every level enabled.
            if (const auto level = parse_log_level(item)) {
                // A later bare level replaces an earlier one. Level words are tried first, so a
                // target called debug can be named only with an equals sign, as in "debug=info".
                filter.fallback = *level;
            } else if (is_valid_target(item)) {
                filter.directives.push_back({std::string{item}, level_enum::trace});
            } else {
                skip("not a level or a target");
            }
            continue;
        }
        // The split is at the first equals sign, so "a=b=c" has the level word "b=c" and is
        // skipped, as is "a=" with its empty word.
        const std::string_view target = trim(item.substr(0, equals));
        const std::string_view level_word = trim(item.substr(equals + 1));
        if (!is_valid_target(target)) {
            skip("bad target");
        } else if (const auto level = parse_log_level(level_word)) {
            filter.directives.push_back({std::string{target}, *level});
        } else {
            skip("bad level");
        }
    }
    return filter;
}

// With "a=warn,a::b=debug", the target a::b::c gets debug and a::x gets warn. Two covering
// directives of equal length are both prefixes of the same target, so they name the same one and
// comparing sizes is enough.
level_enum LogFilter::level_for(std::string_view target) const {
    const LogDirective* best = nullptr;
    for (const auto& directive : directives) {
        // ">=" so that for the same target the later directive wins.
        if (covers(directive.target, target) &&
            (best == nullptr || directive.target.size() >= best->target.size())) {
            best = &directive;
        }
    }
    if (best != nullptr) {
        return best->level;
    }
    // Skipped directives leave no trace in the levels: a filter made up only of bad items ends
    // like an empty one, at errors.
    if (fallback) {
        return *fallback;
    }
    // An empty filter shows errors only; otherwise what it does not name is off.
    return directives.empty() ? level_enum::err : level_enum::off;
}

std::string default_log_filter(std::span<const std::string_view> targets, unsigned verbose) {
    static constexpr std::array<std::string_view, 4> WORDS{"warn", "info", "debug", "trace"};
    // Clamps the count to the last word, so a verbosity of 7 reads index 3, trace, and not past
    // the array.
    const std::string_view word = WORDS[std::min<std::size_t>(verbose, WORDS.size() - 1)];
    std::string filter;
    for (const std::string_view target : targets) {
        filter += fmt::format("{}{}={}", filter.empty() ? "" : ",", target, word);
    }
    return filter;
}

spdlog::color_mode parse_log_style(std::optional<std::string_view> style) {
    // An unset optional equals no text, so it falls through to automatic. The match is exact:
    // "Always" is automatic too.
    if (style == "always") {
        return spdlog::color_mode::always;
    }
    if (style == "never") {
        return spdlog::color_mode::never;
    }
    return spdlog::color_mode::automatic;
}

void install_loggers(std::span<const std::string_view> loggers, const LogFilter& filter,
                     spdlog::color_mode colors) {
    // The _mt sink locks around each write, so loggers used on different threads can share it
    // without mixing their lines.
    auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>(colors);
    // The colour covers only what lies between %^ and %$, here the level word.
    sink->set_pattern("[%^%l%$ %n] %v");
    const auto make = [&](std::string_view target) {
        auto logger = std::make_shared<spdlog::logger>(std::string{target}, sink);
        logger->set_level(filter.level_for(target));
        return logger;
    };
    // The default logger has no target of its own: it gets the bare level.
    spdlog::set_default_logger(make(""));
    for (const std::string_view target : loggers) {
        // spdlog throws when a name is already registered, so loggers must hold no duplicates and
        // a second call with the same names would fail.
        spdlog::register_logger(make(target));
    }
}

}  // namespace vexil::program

// vexil-program: what each Vexil program does around its work.
//
// The logging set-up (a target=level filter over spdlog), the build's
// version text, the standard descriptors, broken pipes, the parent console,
// the arguments as UTF-8, and the options both programs share (-v,
// --device, the usage-error status). None of it knows a mouse; the session
// layer and the library do that.
#pragma once

#include <spdlog/common.h>

#include <cstddef>
#include <expected>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace CLI {
class App;
class Option;
class ParseError;
}  // namespace CLI

namespace vexil::program {

// ---------------------------------------------------------------------------
// Logging: a filter of target=level directives over spdlog.
//
// Filter syntax (comma-separated, white space around items ignored):
//   target=level   the level for target and its "::" sub-targets
//   target         every level for target (same as target=trace)
//   level          the level of every target no directive names
// The longest matching target wins; for the same target the later directive
// wins. Without a bare level, unnamed targets are off; an empty filter
// logs errors only. Level words: trace, debug, info, warn, error, off, in
// any case, plus the aliases warning, err, critical and none.

// The environment variables that replace the default filter and choose
// coloured output.
inline constexpr const char* LOG_FILTER_ENV = "VEXIL_LOG";
inline constexpr const char* LOG_STYLE_ENV = "VEXIL_LOG_STYLE";

struct LogDirective {
    std::string target;
    spdlog::level::level_enum level = spdlog::level::off;
    bool operator==(const LogDirective&) const = default;
};

struct LogFilter {
    std::vector<LogDirective> directives;               // in the order given
    std::optional<spdlog::level::level_enum> fallback;  // the bare level, if any
    std::vector<std::string> warnings;                  // one per skipped directive

    // The level that applies to target (an empty target: only the fallback).
    [[nodiscard]] spdlog::level::level_enum level_for(std::string_view target) const;
};

// Parses a filter; malformed directives are skipped with a warning each.
[[nodiscard]] LogFilter parse_log_filter(std::string_view text);

// Parses one level word; nullopt when it is not one.
[[nodiscard]] std::optional<spdlog::level::level_enum> parse_log_level(std::string_view word);

// "a={0},b={0}" for the targets a, b with warn, info, debug or trace for
// a verbosity of 0, 1, 2, 3+.
[[nodiscard]] std::string default_log_filter(std::span<const std::string_view> targets, unsigned verbose);

// always / never / anything else (or unset) = automatic.
[[nodiscard]] spdlog::color_mode parse_log_style(std::optional<std::string_view> style);

// Registers a logger for each of `loggers` and the default logger, all
// writing "[level target] message" to one shared stderr sink, with the
// levels `filter` gives them. Call once, before anything logs.
void install_loggers(std::span<const std::string_view> loggers, const LogFilter& filter,
                     spdlog::color_mode colors);

// A program's logging: its own logger, and what the libraries it uses
// export: the targets a default filter names for them and their loggers.
struct LogSetup {
    std::string_view program;  // its logger, also the first target of the default filter
    std::span<const std::string_view> library_filter_targets;
    std::span<const std::string_view> library_loggers;
};

// The programs' start-up: the default filter for this -v count unless
// VEXIL_LOG replaces it, the style VEXIL_LOG_STYLE asks for, the loggers
// installed, and each skipped directive's warning printed straight to stderr.
void set_up_logging(const LogSetup& setup, unsigned verbose);

// ---------------------------------------------------------------------------
// Process

// The build's version text: "<rev7> (<rev12>, built <RFC 3339 UTC time>)",
// 55 characters, fixed at build time.
[[nodiscard]] std::string_view version_text() noexcept;

// Reopens each of the standard descriptors 0-2 that is closed onto the null
// device, so no file or socket opened later can take its number and receive
// what is meant for stdin, stdout or stderr. Call first in main.
void protect_standard_streams() noexcept;

// Makes a write to a closed pipe fail with an error instead of ending the
// process, so each program decides what a broken pipe means.
void ignore_broken_pipes() noexcept;

// For a program without a console of its own (a Windows GUI program)
// started from one: attaches to that console and points stdout and stderr
// at it unless they are redirected, so help, version, usage errors and the
// log are seen there. Does nothing elsewhere. Call before
// protect_standard_streams and before logging is set up.
void attach_parent_console() noexcept;

// The command line's arguments as UTF-8, the program's name first: argv as
// it is on POSIX systems, the wide command line converted on Windows (where
// argv is in the ANSI code page).
[[nodiscard]] std::vector<std::string> utf8_arguments(int argc, char** argv);

// ---------------------------------------------------------------------------
// The options both programs share

// Usage errors of every kind leave with this status.
inline constexpr int USAGE_ERROR = 2;

// Reports an option whose value does not parse, as "invalid <option>:
// <message>" on `err`; returns USAGE_ERROR.
int report_invalid_option(std::ostream& err, std::string_view option, std::string_view message);

// An option's value parsed by `parse` (which returns a std::expected whose
// error has message()): nullopt without a value, USAGE_ERROR (reported on
// `err`) when it does not parse.
template <typename Parse>
[[nodiscard]] auto parse_option(std::string_view option, const std::optional<std::string>& text, Parse parse,
                                std::ostream& err)
    -> std::expected<std::optional<typename std::invoke_result_t<Parse, std::string_view>::value_type>, int> {
    if (!text) return std::nullopt;
    auto parsed = parse(std::string_view{*text});
    if (!parsed) return std::unexpected(report_invalid_option(err, option, parsed.error().message()));
    return std::move(*parsed);
}

// `-v` (counted) and `-d/--device VID:PID`, added to a CLI11 command and
// read back after the parse. What a device selector means is the caller's:
// this keeps only the text.
class SharedOptions {
public:
    // Adds "-v,--verbose" to `command`.
    void add_verbose(CLI::App& command);
    // Adds "-d,--device"; a program may add it to several subcommands.
    void add_device(CLI::App& command);

    // The -v count, at most 255.
    [[nodiscard]] unsigned verbose() const noexcept;
    // The text --device was given on any command it was added to, nullopt
    // without one (parse it with parse_option).
    [[nodiscard]] std::optional<std::string> device() const;

private:
    std::size_t verbose_ = 0;
    std::string device_text_;
    std::vector<const CLI::Option*> device_options_;
};

// Parses `arguments` (the program's name first, as utf8_arguments gives
// them) with `command`; throws CLI::ParseError as CLI::App::parse does.
// Gives `command` the help formatter first (use_help_formatter).
void parse_arguments(CLI::App& command, const std::vector<std::string>& arguments);

// Gives `command` and its subcommands the programs' help formatter, which
// keeps "Usage: <name> ..." as the usage line on every CLI11 (2.5 and later
// print the name alone there).
void use_help_formatter(CLI::App& command);

// Ends a failed parse as CLI11 would: help, version or the usage error on
// `out` or `err`, then 0 for help and version and USAGE_ERROR otherwise.
[[nodiscard]] int finish_parse(const CLI::App& command, const CLI::ParseError& error, std::ostream& out,
                               std::ostream& err);

}  // namespace vexil::program

// Builds the CLI11 definition of every subcommand and reads it back into a
// Command. Every value but a zone name (which depends on the model) is
// checked here, CLI11's validators where they say the same, so a malformed
// one is a usage error before any device is opened. Nothing here opens a
// device or writes a file.
#include "command_line.hpp"

#include <fmt/format.h>
#include <fmt/ostream.h>
#include <fmt/ranges.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <ostream>
#include <set>
#include <utility>

#include "platform_commands.hpp"
#include "set_values.hpp"

namespace vexil::cli {
namespace {

// A value parsed, or the usage error CLI11 reports as "<name>: <reason>".
template <typename T>
T checked(std::expected<T, std::string> value, const std::string& name) {
    // ValidationError derives from CLI::ParseError, so a throw from a subcommand's callback leaves
    // app.parse and ends in parse_command_line's catch, which turns it into an exit code.
    if (!value) throw CLI::ValidationError(name, value.error());
    return std::move(*value);
}

// Plain decimal digits, passed on (as a transform) without leading zeros,
// since CLI11 reads a leading 0 as octal.
CLI::Validator decimal() {
    // CLI11 hands a validator the text by reference and takes an empty return as success, so the
    // erase below changes what later checks and the callback see.
    return {[](std::string& input) {
                if (!is_decimal(input)) return fmt::format("'{}' is not a decimal number", input);
                // "0080" has its first other digit at index 2 and becomes "80". "000" has none, so
                // size() - 1 = 2 is the smaller bound and one "0" is kept.
                input.erase(0, std::min(input.find_first_not_of('0'), input.size() - 1));
                return std::string{};
            },
            ""};
}

// CLI11's check of a value, reported in the command's own words.
template <typename Message>
CLI::Validator worded(const CLI::Validator& check, Message message) {
    // Both captures are copies, because the validator lives on in its option after the arguments
    // of worded() are gone.
    return {[check, message](std::string& input) {
                // A CLI11 validator may rewrite its argument. Checking a copy leaves the user's
                // own text for the message and for the stored value.
                std::string copy = input;
                try {
                    if (check(copy).empty()) return std::string{};
                } catch (const CLI::ValidationError&) {
                    // Not even of the set's type.
                }
                // Reached both when the check returned a complaint and when it threw, so either
                // way the user reads the same wording.
                return message(input);
            },
            ""};
}

// A decimal number from min to max, both included.
CLI::Validator in_range(unsigned long min, unsigned long max) {
    return worded(CLI::Range(min, max), [min, max](const std::string& input) {
        return fmt::format("'{}' is not in the range {} to {}", input, min, max);
    });
}

// One of `values`, exactly.
template <typename Values>
CLI::Validator one_of(const Values& values) {
    // The message keeps its own copy of the values, since callers pass containers local to the
    // function that registers the options.
    return worded(CLI::IsMember(values), [values](const std::string& input) {
        return fmt::format("'{}' is not one of {}", input, fmt::join(values, ", "));
    });
}

// Every rate some catalogued model offers.
std::set<std::uint16_t> catalogue_polling_rates() {
    // The set sorts the rates and merges duplicates: models offering {125, 1000} and {500, 1000}
    // give 125, 500, 1000. A rate in it need not be offered by the mouse that is finally opened.
    std::set<std::uint16_t> rates;
    for (const DeviceSpec& spec : DEVICE_CATALOGUE) {
        if (spec.polling) rates.insert(spec.polling->rates_hz.begin(), spec.polling->rates_hz.end());
    }
    return rates;
}

// The raw texts of `vexil set`'s values, converted by the callbacks.
struct SetTexts {
    // Every subcommand of `set` binds its first positional here. They can share it because exactly
    // one of them is accepted per command line, so one callback reads it.
    std::string first;  // the setting's first positional value
    std::string second;
    // Kept as text so that the default takes the same path through parse_number as a value the
    // user typed.
    std::string active = "1";
    std::optional<std::string> zone;
    std::optional<std::string> color;
    std::optional<std::string> color2;
    std::optional<std::string> speed;
};

// An option that was not given stays nullopt, while a malformed colour throws under the option's
// name.
std::optional<Rgb> optional_color(const std::optional<std::string>& text, const std::string& name) {
    if (!text) return std::nullopt;
    return checked(parse_color(*text), name);
}

// The callbacks hold references to texts and request, so both must live until parsing ends. CLI11
// runs a callback after the options are read, when the texts are filled. If `set` was not asked
// for, request stays empty, which is how parse_command_line tells the two cases apart.
void add_set_subcommands(CLI::App& set, SetTexts& texts, std::optional<SetRequest>& request) {
    set.require_subcommand(1);

    CLI::App* dpi = set.add_subcommand("dpi", "Set the DPI of both axes, or of X and Y");
    dpi->add_option("X", texts.first, "DPI (of the X axis when Y follows)")->required();
    CLI::Option* dpi_y = dpi->add_option("Y", texts.second, "DPI of the Y axis");
    dpi->callback([&texts, &request, dpi_y] {
        const auto x = checked(parse_number<std::uint16_t>(texts.first), "X");
        // The count tells whether Y was given: `dpi 800` yields 800 for both axes, `dpi 800 600`
        // yields X 800 and Y 600.
        const auto y = dpi_y->count() > 0 ? checked(parse_number<std::uint16_t>(texts.second), "Y") : x;
        request = session::SetDpi{{x, y}};
    });

    CLI::App* stages = set.add_subcommand("stages", "Set the DPI stages and the active one");
    stages->add_option("LIST", texts.first, "Comma-separated stages, each N or XxY (e.g. 400,800,1600x1200)")
        ->required();
    stages->add_option("--active", texts.active, "The active stage, counted from 1")
        ->type_name("N")
        ->capture_default_str();
    stages->callback([&texts, &request] {
        auto list = checked(parse_stage_list(texts.first), "LIST");
        // Clamped before narrowing, since a list of 256 stages would otherwise wrap to a count of
        // 0. "400,800,1600x1200" gives 3, so --active may be 1 to 3. The upper bound depends on
        // LIST, which is why this is checked here and not by a validator on the option.
        const auto count = static_cast<std::uint8_t>(std::min<std::size_t>(list.size(), UINT8_MAX));
        const auto active = checked(parse_number<std::uint8_t>(texts.active, 1, count), "--active");
        request = session::SetDpiStages{active, std::move(list)};
    });

    const std::set<std::uint16_t> rates = catalogue_polling_rates();
    CLI::App* polling = set.add_subcommand("polling", "Set the polling rate in Hz");
    // CLI11 puts a transform ahead of the checks, so one_of sees the text without its leading
    // zeros and "0500" is compared as 500.
    polling->add_option("RATE", texts.first, fmt::format("{}", fmt::join(rates, "|")))
        ->required()
        ->transform(decimal())
        ->check(one_of(rates));
    polling->callback([&texts, &request] {
        request = session::SetPollingRate{checked(parse_number<std::uint16_t>(texts.first), "RATE")};
    });

    CLI::App* brightness = set.add_subcommand("brightness", "Set the brightness of a lighting zone");
    brightness->add_option("LEVEL", texts.first, "0-255")
        ->required()
        ->transform(decimal())
        ->check(in_range(0, UINT8_MAX));
    brightness->add_option("--zone", texts.zone, "Lighting zone (default: the first)")->type_name("NAME");
    brightness->callback([&texts, &request] {
        // The zone goes on as typed, or as nullopt when the option is absent.
        request = BrightnessRequest{checked(parse_number<std::uint8_t>(texts.first), "LEVEL"), texts.zone};
    });

    CLI::App* effect = set.add_subcommand("effect", "Set the lighting effect of a zone");
    // The names are copied into strings that the validator and its message can own.
    const std::vector<std::string> names(effect_names().begin(), effect_names().end());
    effect->add_option("EFFECT", texts.first, fmt::format("{}", fmt::join(names, "|")))
        ->required()
        ->check(one_of(names));
    effect->add_option("--color", texts.color, "Colour as RRGGBB")->type_name("RRGGBB");
    effect->add_option("--color2", texts.color2, "Second colour of breath-dual, RRGGBB")->type_name("RRGGBB");
    effect
        ->add_option(
            "--speed", texts.speed,
            fmt::format("Speed of reactive, {}-{} (default 2)", REACTIVE_SPEED_MIN, REACTIVE_SPEED_MAX))
        ->type_name("N")
        ->transform(decimal())
        ->check(in_range(REACTIVE_SPEED_MIN, REACTIVE_SPEED_MAX));
    effect->add_option("--zone", texts.zone, "Lighting zone (default: the first)")->type_name("NAME");
    effect->callback([&texts, &request] {
        // The name is one of the list, checked while parsing.
        const EffectKind kind = parse_effect_name(texts.first).value_or(EffectKind::Off);
        // Colours are converted whatever the effect, so a malformed one is an error even where the
        // effect takes no colour. Whether the options suit the effect is left to make_effect,
        // whose refusal is reported under EFFECT.
        EffectOptions options{.color = optional_color(texts.color, "--color"),
                              .color2 = optional_color(texts.color2, "--color2"),
                              .speed = std::nullopt};
        // An absent speed stays nullopt instead of being filled with the default here, so
        // make_effect can tell it from one that was given.
        if (texts.speed) {
            options.speed = checked(parse_number<std::uint8_t>(*texts.speed), "--speed");
        }
        request = EffectRequest{checked(make_effect(kind, options), "EFFECT"), texts.zone};
    });

    CLI::App* idle = set.add_subcommand("idle", "Set the idle time before the mouse sleeps");
    idle->add_option("SECONDS", texts.first, "Seconds")
        ->required()
        ->transform(decimal())
        ->check(in_range(0, UINT16_MAX));
    // The range check above ends at UINT16_MAX to match the type parsed here; 65535 passes and
    // 65536 is refused before this runs.
    idle->callback([&texts, &request] {
        request = session::SetIdleTime{checked(parse_number<std::uint16_t>(texts.first), "SECONDS")};
    });

    CLI::App* threshold = set.add_subcommand("threshold", "Set the low-battery threshold");
    threshold
        ->add_option(
            "PERCENT", texts.first,
            fmt::format("{}-{}", LOW_BATTERY_THRESHOLD_MIN_PERCENT, LOW_BATTERY_THRESHOLD_MAX_PERCENT))
        ->required()
        ->transform(decimal())
        ->check(in_range(LOW_BATTERY_THRESHOLD_MIN_PERCENT, LOW_BATTERY_THRESHOLD_MAX_PERCENT));
    threshold->callback([&texts, &request] {
        request =
            session::SetLowBatteryThreshold{checked(parse_number<std::uint8_t>(texts.first), "PERCENT")};
    });
}

// The raw texts of `vexil probe`, checked by its callback.
struct ProbeTexts {
    // Empty stands for not given, because the option is not marked as required and the callback
    // tests for it.
    std::string device;
    std::optional<std::string> name;
    std::optional<std::string> like;
    std::optional<std::string> max_dpi;
    bool save = false;
    bool json = false;
};

// A catalogue record by its name (any case of its ASCII letters) or VID:PID.
std::expected<const DeviceSpec*, std::string> catalogue_record(std::string_view text) {
    // The name is tried first. Text that is neither a known name nor well-formed ids, and ids that
    // match no record, all end in the same message.
    if (const DeviceSpec* named = find_device_spec_by_name(text)) return named;
    if (const auto ids = parse_vid_pid(text)) {
        if (const DeviceSpec* spec = find_device_spec(ids->vendor_id, ids->product_id)) return spec;
    }
    return std::unexpected(fmt::format("'{}' is no model Vexil knows (a model name or VID:PID)", text));
}

// Unlike the `set` subcommands, this one writes the finished command straight into chosen, as it
// has no --device to be merged in after parsing.
void add_probe_subcommand(CLI::App& app, ProbeTexts& texts, Command& chosen) {
    CLI::App* probe = app.add_subcommand(
        "probe", "Read what a Razer device Vexil does not know answers, and show the record it supports");
    // CLI11 2.4 and later refuse a ':' in an option's name: the positional is
    // DEVICE, shown as VID:PID, and its absence is reported under that name.
    probe->add_option("DEVICE", texts.device, "The device's ids, as `vexil list` shows them")
        ->type_name("VID:PID");
    probe->add_option("--name", texts.name, "The model's name (default: the product string)")
        ->type_name("NAME");
    probe
        ->add_option("--like", texts.like,
                     "Copy limits and lighting quirks from this model (name or VID:PID)")
        ->type_name("MODEL");
    probe
        ->add_option("--max-dpi", texts.max_dpi,
                     fmt::format("The highest DPI, {}-{} (default: the highest the device reports)",
                                 PROBE_DPI_MIN, PROBE_DPI_MAX))
        ->type_name("N")
        ->transform(decimal())
        ->check(in_range(PROBE_DPI_MIN, PROBE_DPI_MAX));
    probe->add_flag("--save", texts.save, "Add the model it read to the models file");
    probe->add_flag("--json", texts.json, "Print the record alone, as JSON");
    probe->callback([&texts, &chosen] {
        // An argument given as an empty string counts as missing too.
        if (texts.device.empty()) throw CLI::RequiredError("VID:PID");
        const auto device = parse_vid_pid(texts.device);
        // The error here is an object with a message(), not the string that checked() takes, so it
        // is thrown by hand.
        if (!device) throw CLI::ValidationError("VID:PID", device.error().message());
        ProbeCommand command{.device = *device,
                             .name = texts.name,
                             .like = nullptr,
                             .max_dpi = std::nullopt,
                             .save = texts.save,
                             .json = texts.json};
        // Without --like the pointer stays null. With it, command holds a pointer to the found
        // record, not a copy.
        if (texts.like) command.like = checked(catalogue_record(*texts.like), "--like");
        if (texts.max_dpi)
            command.max_dpi = checked(parse_number<std::uint16_t>(*texts.max_dpi), "--max-dpi");
        chosen = command;
    });
}

}  // namespace

// Registers every subcommand, parses, then joins the shared --device to the command that was
// chosen. The error value is the exit code the program should end with. Help and version requests
// take that path as well, since CLI11 signals them by throwing a ParseError.
std::expected<CommandLine, int> parse_command_line(const std::vector<std::string>& args,
                                                   std::string_view version, std::ostream& out,
                                                   std::ostream& err) {
    CLI::App app{"Razer mouse settings from the command line", "vexil"};
    // Options of a parent still count after a subcommand: `vexil info -vv`,
    // `vexil set dpi 800 --device 1532:00a6`.
    app.fallthrough();
    app.require_subcommand(1);
    app.set_version_flag("-V,--version", "vexil " + std::string{version});

    program::SharedOptions shared;
    shared.add_verbose(app);

    // Each subcommand's callback records what it was asked to do.
    Command chosen = UdevRuleCommand{};

    CLI::App* list =
        app.add_subcommand("list", "List the supported mice present and whether you may open them");
    bool list_json = false;
    list->add_flag("--json", list_json, "Print JSON instead of aligned columns");
    list->callback([&] { chosen = ListCommand{.json = list_json}; });

    CLI::App* info = app.add_subcommand("info", "Show the settings of a mouse");
    // --device is registered on `info` and `set` alone, and both store into the same shared
    // object.
    shared.add_device(*info);
    bool info_json = false;
    info->add_flag("--json", info_json, "Print JSON instead of aligned lines");
    // The device is left empty here and filled in after parsing, once its text has been converted.
    info->callback([&] { chosen = InfoCommand{.device = std::nullopt, .json = info_json}; });

    CLI::App* set = app.add_subcommand("set", "Change one setting of a mouse");
    shared.add_device(*set);
    SetTexts set_texts;
    std::optional<SetRequest> set_request;
    add_set_subcommands(*set, set_texts, set_request);

    ProbeTexts probe_texts;
    add_probe_subcommand(app, probe_texts, chosen);

    CLI::App* forget = app.add_subcommand("forget", "Remove a model added by `vexil probe --save`");
    std::string forget_device;
    // A ':' in an option's name is refused by newer CLI11: DEVICE, shown as VID:PID.
    forget->add_option("DEVICE", forget_device, "The added model's ids")->type_name("VID:PID");
    forget->callback([&] {
        // As in `probe`, a missing id is reported as VID:PID and not under the option's registered
        // name, DEVICE.
        if (forget_device.empty()) throw CLI::RequiredError("VID:PID");
        const auto device = parse_vid_pid(forget_device);
        if (!device) throw CLI::ValidationError("VID:PID", device.error().message());
        chosen = ForgetCommand{*device};
    });

    // Must come before the parse, so that the platform's subcommands are known to it. Their choice
    // also goes into chosen.
    add_platform_commands(app, chosen, err);

    try {
        // CLI11's vector overload takes the arguments from the back, so `set dpi 800` must be
        // passed as {"800", "dpi", "set"}. It expects no program name among them.
        std::vector<std::string> reversed(args.rbegin(), args.rend());
        program::use_help_formatter(app);
        app.parse(reversed);
    } catch (const CLI::ParseError& e) {
        return std::unexpected(program::finish_parse(app, e, out, err));
    }

    // Two layers: the outer result fails with an exit code when the text is malformed, and the
    // inner optional is empty when no --device was given.
    const auto device = program::parse_option("--device", shared.device(), parse_vid_pid, err);
    if (!device) return std::unexpected(device.error());
    const std::optional<DeviceSelector>& selector = *device;
    if (auto* info_command = std::get_if<InfoCommand>(&chosen)) info_command->device = selector;
    // A filled set_request is the only sign that `set` ran, as its callbacks never touch chosen;
    // it replaces the default command placed there.
    if (set_request) chosen = SetCommand{.device = selector, .request = std::move(*set_request)};

    return CommandLine{.verbose = shared.verbose(), .command = std::move(chosen)};
}

}  // namespace vexil::cli

// The command line parsed in-process, for the tests of its parts: the
// result with what went to stdout and stderr, and a line describing the
// command.
#pragma once

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "command_line.hpp"

namespace vexil::cli::test {

// Runs parse_command_line on an argument list and flattens the outcome into strings, so a test can
// compare a whole command with one literal. parse keeps the result beside what was printed to each
// stream. describe then visits the command variant, and for a set command the request variant
// inside it, using the text overloads for DPI pairs and effects. The case structs are rows for the
// parameterised suites, and expect_help_and_version checks the informational flags for one
// subcommand path.
struct Parsed {
    std::expected<CommandLine, int> result;
    std::string out;
    std::string err;
};

inline Parsed parse(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    // The version text is fixed here because expect_help_and_version looks for exactly "vexil
    // 9.9.9" on stdout.
    auto result = parse_command_line(args, "9.9.9", out, err);
    return {std::move(result), out.str(), err.str()};
}

inline std::string text(vexil::DpiPair dpi) { return fmt::format("{}x{}", dpi.x, dpi.y); }

// The kind is printed as its number, so expected texts depend on the order of the enumerators:
// breath-single is kind=4. Each colour channel is padded to two lower-case hex digits, which makes
// red ff0000 and not ff00.
inline std::string text(const vexil::Effect& effect) {
    return fmt::format("kind={} color={:02x}{:02x}{:02x} color2={:02x}{:02x}{:02x} speed={}",
                       static_cast<int>(effect.kind), effect.color.r, effect.color.g, effect.color.b,
                       effect.color2.r, effect.color2.g, effect.color2.b, effect.speed);
}

// One line naming the command and every value it carries.
inline std::string describe(const vexil::cli::Command& command) {
    using namespace vexil::cli;
    using namespace vexil::session;
    // The branches are chosen at compile time by the alternative's exact type. The last one takes
    // whatever type is left and reads its target, so a new command needs its own branch ahead of
    // it.
    return std::visit(
        [](const auto& c) -> std::string {
            using C = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<C, ListCommand>) {
                return fmt::format("list json={}", c.json);
            } else if constexpr (std::is_same_v<C, InfoCommand>) {
                // Ids are padded to four lower-case hex digits, so product 0x84 reads 0084. A
                // command without a device prints none, which keeps "not given" apart from any
                // real id.
                return fmt::format(
                    "info json={} device={}", c.json,
                    c.device ? fmt::format("{:04x}:{:04x}", c.device->vendor_id, c.device->product_id)
                             : "none");
            } else if constexpr (std::is_same_v<C, SetCommand>) {
                const std::string device =
                    c.device ? fmt::format("{:04x}:{:04x}", c.device->vendor_id, c.device->product_id)
                             : "none";
                // The request is a variant of its own, so it is turned into text first and then
                // placed between "set" and the device.
                const std::string change = std::visit(
                    [](const auto& r) -> std::string {
                        using R = std::decay_t<decltype(r)>;
                        if constexpr (std::is_same_v<R, SetDpi>) {
                            return "dpi " + text(r.dpi);
                        } else if constexpr (std::is_same_v<R, SetDpiStages>) {
                            std::string stages;
                            // Every stage brings its own trailing comma, which is why the format
                            // below has no separator before active: two stages give "stages
                            // 400x400,800x800,active=2".
                            for (const vexil::DpiPair& stage : r.stages) stages += text(stage) + ",";
                            return fmt::format("stages {}active={}", stages, r.active);
                        } else if constexpr (std::is_same_v<R, SetPollingRate>) {
                            return fmt::format("polling {}", r.rate_hz);
                        } else if constexpr (std::is_same_v<R, BrightnessRequest>) {
                            // A dash stands for a zone that was not given; a given zone is printed
                            // in the spelling the command holds.
                            return fmt::format("brightness {} zone={}", r.brightness, r.zone.value_or("-"));
                        } else if constexpr (std::is_same_v<R, EffectRequest>) {
                            return fmt::format("effect {} zone={}", text(r.effect), r.zone.value_or("-"));
                        } else if constexpr (std::is_same_v<R, SetLowBatteryThreshold>) {
                            return fmt::format("threshold {}", r.percent);
                        } else {
                            // A request type without a branch above stops the build here, where
                            // otherwise it would be taken for an idle time.
                            static_assert(std::is_same_v<R, SetIdleTime>);
                            return fmt::format("idle {}", r.seconds);
                        }
                    },
                    c.request);
                return fmt::format("set {} device={}", change, device);
            } else if constexpr (std::is_same_v<C, ProbeCommand>) {
                // like is a pointer that is null when the option was not given, so it is tested
                // before its name is read. The name printed is the matched model's own, not what
                // was typed: "RAZER VIPER" comes out as "Razer Viper".
                return fmt::format("probe {} name={} like={} max_dpi={} save={} json={}",
                                   vexil::vid_pid_text(c.device.vendor_id, c.device.product_id),
                                   c.name.value_or("-"), c.like != nullptr ? c.like->name : "-",
                                   c.max_dpi ? std::to_string(*c.max_dpi) : "-", c.save, c.json);
            } else if constexpr (std::is_same_v<C, ForgetCommand>) {
                return "forget " + vexil::vid_pid_text(c.device.vendor_id, c.device.product_id);
            } else if constexpr (std::is_same_v<C, UdevRuleCommand>) {
                return "udev rule";
            } else if constexpr (std::is_same_v<C, UdevInstallCommand>) {
                return fmt::format("udev install {} reload={}", c.target.dir.string(), c.target.reload);
            } else {
                return fmt::format("udev uninstall {} reload={}", c.target.dir.string(), c.target.reload);
            }
        },
        command);
}

// A command line that parses, and the command it records (as describe
// gives it); the parameterised tests are in command_line_test.cpp.
struct ValidCase {
    // Becomes the last part of the GoogleTest test name, so it must be unique within its suite and
    // hold only letters, digits and underscores.
    const char* name;
    std::vector<std::string> args;
    std::string command;
    // Last and defaulted, so rows that pass no -v can leave it out.
    unsigned verbose = 0;
};

// Has no state of its own; it ties the test body to its table of rows and provides GetParam.
class ValidCommandLine : public testing::TestWithParam<ValidCase> {};

// A command line refused with a usage error.
struct UsageCase {
    const char* name;
    std::vector<std::string> args;
    std::string message;  // part of what goes to stderr
};

class UsageError : public testing::TestWithParam<UsageCase> {};

// Help and version of `subcommand`: on stdout with status 0.
inline void expect_help_and_version(const std::vector<std::string>& subcommand) {
    // Builds the full command path as the usage line shows it: {"set", "dpi"} gives "vexil set
    // dpi", and an empty list gives just "vexil".
    std::string name = "vexil";
    for (const std::string& word : subcommand) name += " " + word;
    for (const char* flag : {"--help", "-h"}) {
        std::vector<std::string> args = subcommand;
        args.emplace_back(flag);
        const Parsed parsed = parse(args);
        // Help comes back through the error side of the result, with status 0. The check has to be
        // an ASSERT, because reading error() from a result that holds a value is undefined.
        ASSERT_FALSE(parsed.result) << name;
        EXPECT_EQ(parsed.result.error(), 0) << name;
        EXPECT_NE(parsed.out.find("Usage: " + name), std::string::npos) << parsed.out;
        EXPECT_EQ(parsed.err, "");
    }
    for (const char* flag : {"--version", "-V"}) {
        std::vector<std::string> args = subcommand;
        args.emplace_back(flag);
        const Parsed parsed = parse(args);
        ASSERT_FALSE(parsed.result) << name;
        EXPECT_EQ(parsed.result.error(), 0) << name;
        // The version line is compared whole and is the same at every depth; the subcommand's name
        // does not appear in it.
        EXPECT_EQ(parsed.out, "vexil 9.9.9\n") << name;
        EXPECT_EQ(parsed.err, "");
    }
}

}  // namespace vexil::cli::test

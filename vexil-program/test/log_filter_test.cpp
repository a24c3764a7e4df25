/*
 * Checks how a log filter string becomes levels and how those levels reach spdlog loggers. The
 * table-driven tests pass a filter through parse_log_filter and ask level_for about one target,
 * with separate tables for well-formed and malformed input. Others cover the default filter built
 * from the -v count and the colour setting. The last two install real loggers in spdlog's global
 * registry, so they run on a fixture that puts the previous default logger back.
 */
#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vexil/program.hpp>

namespace vexil::program {
namespace {

using spdlog::level::level_enum;

// One filter and one target looked up in it; name becomes the test's suffix, so it must be unique
// and a valid identifier.
struct LevelCase {
    const char* name;
    std::string_view filter;
    std::string_view target;
    level_enum expected;
};

class LogFilterLevel : public testing::TestWithParam<LevelCase> {};

TEST_P(LogFilterLevel, GivesTheTargetItsLevel) {
    const LevelCase& c = GetParam();
    const LogFilter filter = parse_log_filter(c.filter);
    // The streamed front() is evaluated only when the expectation fails, and then there is at
    // least one warning to show.
    EXPECT_TRUE(filter.warnings.empty()) << filter.warnings.front();
    EXPECT_EQ(filter.level_for(c.target), c.expected)
        << "filter '" << c.filter << "', target '" << c.target << "'";
}

// The rows fix the matching rules. A directive covers its target and anything below it after "::",
// so vexil_hid reaches vexil_hid::other but not vexil_hidden or vexil_hid:x. The longest matching
// target wins whatever the order: with vexil_hid=trace,vexil_hid::transport=error the transport
// gets err. For the same target the later directive wins. A target that nothing names takes the
// bare level if there is one and is off otherwise, while a filter with no directives at all gives
// err.
INSTANTIATE_TEST_SUITE_P(
    Filters, LogFilterLevel,
    testing::Values(
        LevelCase{"DefaultGui", "vexil_gui=warn,vexil_hid=warn", "vexil_gui", level_enum::warn},
        LevelCase{"DefaultCoversTransport", "vexil_gui=debug,vexil_hid=debug", "vexil_hid::transport",
                  level_enum::debug},
        LevelCase{"UnnamedTargetIsOff", "vexil_gui=info,vexil_hid=info", "other", level_enum::off},
        LevelCase{"DefaultLoggerIsOff", "vexil_gui=info", "", level_enum::off},
        LevelCase{"SubTargetOnly", "vexil_hid::transport=trace", "vexil_hid::transport", level_enum::trace},
        LevelCase{"SubTargetLeavesParentOff", "vexil_hid::transport=trace", "vexil_hid", level_enum::off},
        LevelCase{"SubTargetLeavesOthersOff", "vexil_hid::transport=trace", "vexil_gui", level_enum::off},
        LevelCase{"LongestMatchWins", "vexil_hid::transport=error,vexil_hid=trace", "vexil_hid::transport",
                  level_enum::err},
        LevelCase{"LongestMatchWinsInAnyOrder", "vexil_hid=trace,vexil_hid::transport=error",
                  "vexil_hid::transport", level_enum::err},
        LevelCase{"ParentStillCoversSiblings", "vexil_hid::transport=error,vexil_hid=trace",
                  "vexil_hid::other", level_enum::trace},
        LevelCase{"PrefixIsNotAParent", "vexil_hid=trace", "vexil_hidden", level_enum::off},
        LevelCase{"PrefixWithoutSeparatorIsNotAParent", "vexil_hid=trace", "vexil_hid:x", level_enum::off},
        LevelCase{"LaterDirectiveForSameTargetWins", "vexil_gui=trace,vexil_gui=error", "vexil_gui",
                  level_enum::err},
        LevelCase{"BareLevelForEverythingElse", "info,vexil_hid=trace", "vexil_gui", level_enum::info},
        LevelCase{"BareLevelForDefaultLogger", "vexil_hid=trace,debug", "", level_enum::debug},
        LevelCase{"DirectiveBeatsBareLevel", "info,vexil_hid=trace", "vexil_hid::transport",
                  level_enum::trace},
        LevelCase{"BareTargetEnablesEverything", "vexil_gui", "vexil_gui", level_enum::trace},
        LevelCase{"EmptyFilterShowsErrors", "", "vexil_gui", level_enum::err},
        LevelCase{"OnlyCommasShowErrors", " , ,", "vexil_hid::transport", level_enum::err},
        LevelCase{"LevelWordsIgnoreCase", "vexil_gui=DeBuG", "vexil_gui", level_enum::debug},
        LevelCase{"WarningAlias", "vexil_gui=warning", "vexil_gui", level_enum::warn},
        LevelCase{"ErrAlias", "vexil_gui=err", "vexil_gui", level_enum::err},
        LevelCase{"Critical", "vexil_gui=critical", "vexil_gui", level_enum::critical},
        LevelCase{"Off", "vexil_gui=off,vexil_hid=trace", "vexil_gui", level_enum::off},
        LevelCase{"NoneAlias", "trace,vexil_gui=none", "vexil_gui", level_enum::off},
        LevelCase{"SpacesAroundItems", " vexil_gui = info , vexil_hid=debug ", "vexil_gui",
                  level_enum::info}),
    [](const testing::TestParamInfo<LevelCase>& info) { return std::string{info.param.name}; });

struct MalformedCase {
    const char* name;
    std::string_view filter;
    std::string_view bad_item;  // quoted in the one warning
    std::string_view target;    // still gets the valid directives' level
    level_enum expected;
};

class LogFilterMalformed : public testing::TestWithParam<MalformedCase> {};

TEST_P(LogFilterMalformed, SkipsTheDirectiveWithOneWarning) {
    const MalformedCase& c = GetParam();
    const LogFilter filter = parse_log_filter(c.filter);
    ASSERT_EQ(filter.warnings.size(), 1U);
    // The item is searched with its quotes, so a warning that quotes only part of it, such as
    // 'loud' for vexil_gui=loud, does not pass.
    EXPECT_NE(filter.warnings.front().find(std::string{"'"}.append(c.bad_item).append("'")),
              std::string::npos)
        << filter.warnings.front();
    EXPECT_EQ(filter.level_for(c.target), c.expected);
}

// A bad directive is dropped whole: vexil_gui=info=debug sets neither level, and =debug is not
// read as a bare level, so the unnamed logger stays off. What remains decides the fallback. With
// vexil_gui=loud,vexil_hid=info a valid directive is left and vexil_gui is off; with
// vexil_gui=loud alone nothing is left and it gets err, as for an empty filter.
INSTANTIATE_TEST_SUITE_P(
    Filters, LogFilterMalformed,
    testing::Values(MalformedCase{"UnknownLevel", "vexil_gui=loud,vexil_hid=info", "vexil_gui=loud",
                                  "vexil_hid", level_enum::info},
                    MalformedCase{"UnknownLevelLeavesTargetUnnamed", "vexil_gui=loud,vexil_hid=info",
                                  "vexil_gui=loud", "vexil_gui", level_enum::off},
                    MalformedCase{"EmptyLevel", "vexil_gui=,vexil_hid=info", "vexil_gui=", "vexil_hid",
                                  level_enum::info},
                    MalformedCase{"EmptyTarget", "=debug,vexil_hid=info", "=debug", "", level_enum::off},
                    MalformedCase{"TwoEquals", "vexil_gui=info=debug,vexil_hid=warn", "vexil_gui=info=debug",
                                  "vexil_gui", level_enum::off},
                    MalformedCase{"HyphenInTarget", "vexil-gui=info,vexil_hid=warn", "vexil-gui=info",
                                  "vexil_hid", level_enum::warn},
                    MalformedCase{"EmptyTargetSegment", "vexil_hid::=info,warn", "vexil_hid::=info",
                                  "vexil_hid::transport", level_enum::warn},
                    MalformedCase{"SpaceInsideTarget", "vexil gui=info,error", "vexil gui=info", "vexil_gui",
                                  level_enum::err},
                    MalformedCase{"BareGarbage", "vexil_gui=debug,!!", "!!", "vexil_gui", level_enum::debug},
                    MalformedCase{"OnlyMalformedShowsErrors", "vexil_gui=loud", "vexil_gui=loud", "vexil_gui",
                                  level_enum::err}),
    [](const testing::TestParamInfo<MalformedCase>& info) { return std::string{info.param.name}; });

// Three of the four items are bad, and their warnings come in filter order while the good one
// between them is still kept.
TEST(LogFilter, WarnsOncePerMalformedDirective) {
    const LogFilter filter = parse_log_filter("a=x,b=y,vexil_gui=info,=z");
    ASSERT_EQ(filter.warnings.size(), 3U);
    EXPECT_NE(filter.warnings[0].find("'a=x'"), std::string::npos);
    EXPECT_NE(filter.warnings[1].find("'b=y'"), std::string::npos);
    EXPECT_NE(filter.warnings[2].find("'=z'"), std::string::npos);
    EXPECT_EQ(filter.directives, (std::vector<LogDirective>{{"vexil_gui", level_enum::info}}));
}

// Each step of the count lowers the level by one, from warn at 0 to trace at 3, and higher counts
// stay at trace; 255 is the cap SharedOptions::verbose() applies.
TEST(LogFilter, DefaultFilterFollowsVerbosity) {
    struct Case {
        unsigned verbose;
        std::string_view expected;
    };
    constexpr std::array<std::string_view, 2> TARGETS{"vexil_gui", "vexil_hid"};
    for (const Case& c :
         {Case{0, "vexil_gui=warn,vexil_hid=warn"}, Case{1, "vexil_gui=info,vexil_hid=info"},
          Case{2, "vexil_gui=debug,vexil_hid=debug"}, Case{3, "vexil_gui=trace,vexil_hid=trace"},
          Case{5, "vexil_gui=trace,vexil_hid=trace"}, Case{255, "vexil_gui=trace,vexil_hid=trace"}}) {
        EXPECT_EQ(default_log_filter(TARGETS, c.verbose), c.expected) << "verbose " << c.verbose;
        // The default filter must itself parse cleanly.
        EXPECT_TRUE(parse_log_filter(default_log_filter(TARGETS, c.verbose)).warnings.empty());
    }
    constexpr std::array<std::string_view, 3> THREE{"vexil_cli", "vexil_session", "vexil_hid"};
    EXPECT_EQ(default_log_filter(THREE, 2), "vexil_cli=debug,vexil_session=debug,vexil_hid=debug");
    // No targets give an empty filter, which parse_log_filter in turn reads as errors for
    // everything.
    EXPECT_EQ(default_log_filter({}, 2), "");
}

// Only the exact lowercase words always and never force a choice; unset, empty and unknown values
// fall back to automatic. Unlike with level words, case matters, so Always is automatic.
TEST(LogFilter, StyleChoosesColours) {
    struct Case {
        std::optional<std::string_view> style;
        spdlog::color_mode expected;
    };
    for (const Case& c :
         {Case{std::nullopt, spdlog::color_mode::automatic}, Case{"always", spdlog::color_mode::always},
          Case{"never", spdlog::color_mode::never}, Case{"auto", spdlog::color_mode::automatic},
          Case{"", spdlog::color_mode::automatic}, Case{"Always", spdlog::color_mode::automatic}}) {
        EXPECT_EQ(parse_log_style(c.style), c.expected) << c.style.value_or("(unset)");
    }
}

// A program's logger and a library's, as the programs hand them over.
constexpr std::string_view GUI_LOG_TARGET = "vexil_gui";
constexpr std::string_view TRANSPORT_LOG_TARGET = "vexil_hid::transport";
constexpr std::array<std::string_view, 2> LOGGERS{GUI_LOG_TARGET, TRANSPORT_LOG_TARGET};

// install_loggers touches spdlog's process-wide registry: restore it after.
class InstalledLoggers : public testing::Test {
protected:
    // Runs after a failed assertion or a skip as well, so the names are free again for the next
    // test that registers them. Dropping a name that was not registered does nothing.
    void TearDown() override {
        spdlog::drop(std::string{GUI_LOG_TARGET});
        spdlog::drop(std::string{TRANSPORT_LOG_TARGET});
        spdlog::set_default_logger(previous_default_);
    }

    // Taken while the fixture is built, before the test body can replace it; the shared pointer
    // keeps the logger alive meanwhile.
    std::shared_ptr<spdlog::logger> previous_default_ = spdlog::default_logger();
};

// The two named loggers take their own directives, and the default logger, which neither directive
// names, takes the bare level error.
TEST_F(InstalledLoggers, RegistersBothTargetsWithTheirLevels) {
    install_loggers(LOGGERS, parse_log_filter("error,vexil_gui=info,vexil_hid::transport=trace"),
                    spdlog::color_mode::never);
    const auto gui = spdlog::get(std::string{GUI_LOG_TARGET});
    const auto transport = spdlog::get("vexil_hid::transport");
    ASSERT_NE(gui, nullptr);
    ASSERT_NE(transport, nullptr);
    EXPECT_EQ(gui->level(), level_enum::info);
    EXPECT_EQ(transport->level(), level_enum::trace);
    EXPECT_EQ(spdlog::default_logger()->level(), level_enum::err);
    // One sink shared by all, so lines keep their order on stderr.
    ASSERT_EQ(gui->sinks().size(), 1U);
    // The vectors hold shared pointers, so equality means the very same sink object, not two
    // alike. The size check above rules out a match between empty lists.
    EXPECT_EQ(gui->sinks(), transport->sinks());
    EXPECT_EQ(gui->sinks(), spdlog::default_logger()->sinks());
}

// The start-up registers the program's logger and every library logger it
// is handed, and the default filter names the program's target and each
// library's, at the level the -v count asks for.
TEST_F(InstalledLoggers, SetUpRegistersTheProgramsAndTheLibrariesLoggers) {
    // set_up_logging takes the variable over the default filter, so with it set the levels below
    // would depend on the caller's environment.
    if (std::getenv(LOG_FILTER_ENV) != nullptr)
        GTEST_SKIP() << LOG_FILTER_ENV << " replaces the default filter";
    // The lists differ: the filter names vexil_hid but the logger is vexil_hid::transport, which
    // gets its level through the parent.
    constexpr std::array<std::string_view, 2> LIBRARY_TARGETS{"vexil_session", "vexil_hid"};
    constexpr std::array<std::string_view, 2> LIBRARY_LOGGERS{"vexil_session", TRANSPORT_LOG_TARGET};
    // A count of 2 makes the filter vexil_gui=debug,vexil_session=debug,vexil_hid=debug, so debug
    // is expected for all three loggers.
    set_up_logging({.program = GUI_LOG_TARGET,
                    .library_filter_targets = LIBRARY_TARGETS,
                    .library_loggers = LIBRARY_LOGGERS},
                   2);
    for (const std::string_view name : {GUI_LOG_TARGET, LIBRARY_LOGGERS[0], LIBRARY_LOGGERS[1]}) {
        const auto logger = spdlog::get(std::string{name});
        ASSERT_NE(logger, nullptr) << name;
        EXPECT_EQ(logger->level(), level_enum::debug) << name;
    }
    // TearDown drops the other two names but not this one.
    spdlog::drop("vexil_session");
}

}  // namespace
}  // namespace vexil::program

// The command line of the built vexil-gui, run as a child process. Every run
// has no display, so a run that wrongly went on to open a window fails with
// the shell's "Error: " line and status 1 instead of hanging.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace {

struct Outcome {
    int status = -1;  // exit status, -1 when the process did not exit normally
    std::string out;
    std::string err;
};

using EnvChanges = std::map<std::string, std::optional<std::string>>;  // nullopt: unset

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A temporary file that is removed again.
class TempFile {
public:
    TempFile() {
        std::string pattern = testing::TempDir() + "vexil_cli_XXXXXX";
        fd_ = mkstemp(pattern.data());
        path_ = pattern;
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile() {
        if (fd_ >= 0) {
            close(fd_);
            unlink(path_.c_str());
        }
    }
    [[nodiscard]] int fd() const { return fd_; }
    [[nodiscard]] const std::string& path() const { return path_; }

private:
    int fd_ = -1;
    std::string path_;
};

// Runs the binary with args, without a display and without the logger
// variables of the test's own environment, plus the given changes.
Outcome run(const std::vector<std::string>& args, const EnvChanges& changes = {}) {
    EnvChanges all{{"DISPLAY", std::nullopt},
                   {"WAYLAND_DISPLAY", std::nullopt},
                   {"VEXIL_LOG", std::nullopt},
                   {"VEXIL_LOG_STYLE", std::nullopt}};
    for (const auto& [name, value] : changes) {
        all[name] = value;
    }
    std::vector<std::string> env_text;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text{*entry};
        if (!all.contains(std::string{text.substr(0, text.find('='))})) {
            env_text.emplace_back(text);
        }
    }
    for (const auto& [name, value] : all) {
        if (value) {
            env_text.push_back(name + "=" + *value);
        }
    }
    std::vector<char*> envp;
    for (std::string& entry : env_text) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);

    std::vector<std::string> argv_text{VEXIL_GUI_BINARY};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : argv_text) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    const TempFile out;
    const TempFile err;
    Outcome outcome;
    if (out.fd() < 0 || err.fd() < 0) {
        ADD_FAILURE() << "cannot create temporary files";
        return outcome;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out.fd(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.fd(), STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << argv[0];
        return outcome;
    }
    int wait_status = 0;
    while (waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(wait_status)) {
        outcome.status = WEXITSTATUS(wait_status);
    }
    outcome.out = read_file(out.path());
    outcome.err = read_file(err.path());
    return outcome;
}

std::string describe(const std::vector<std::string>& args) {
    std::ostringstream text;
    text << "vexil-gui";
    for (const std::string& arg : args) {
        text << " '" << arg << "'";
    }
    return text.str();
}

TEST(Cli, HelpGoesToStdoutWithTheOptionTexts) {
    for (const char* flag : {"--help", "-h"}) {
        const Outcome outcome = run({flag});
        EXPECT_EQ(outcome.status, 0) << flag;
        EXPECT_EQ(outcome.err, "") << flag;
        for (const char* text : {"vexil-gui", "Razer mouse configurator", "--verbose", "--device VID:PID",
                                 "--version", "Increase log verbosity. -v info, -vv debug, -vvv trace",
                                 "Target a specific device as `VID:PID` in hex (e.g. `1532:00a3`)"}) {
            EXPECT_NE(outcome.out.find(text), std::string::npos) << flag << " lacks " << text << ":\n"
                                                                 << outcome.out;
        }
    }
}

TEST(Cli, VersionPrintsNameAndRevisionText) {
    // "<rev7> (<rev12>, built <UTC time>)", 55 characters, after the name.
    const std::regex form{
        R"(vexil-gui (([0-9a-f]{7}) \(([0-9a-f]{12}), built \d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\+00:00\))\n)"};
    for (const char* flag : {"--version", "-V"}) {
        const Outcome outcome = run({flag, "--device", "not-even-parsed"});
        EXPECT_EQ(outcome.status, 0) << flag;
        EXPECT_EQ(outcome.err, "") << flag;
        std::smatch match;
        ASSERT_TRUE(std::regex_match(outcome.out, match, form)) << flag << ": " << outcome.out;
        EXPECT_EQ(match[1].length(), 55);
        EXPECT_EQ(match[3].str().substr(0, 7), match[2].str()) << "both parts show one revision";
    }
}

struct UsageCase {
    const char* name;
    std::vector<std::string> args;
};

class CliUsageError : public testing::TestWithParam<UsageCase> {};

TEST_P(CliUsageError, ExitsTwoWithTheParsersMessage) {
    const Outcome outcome = run(GetParam().args);
    EXPECT_EQ(outcome.status, 2) << describe(GetParam().args) << "\n" << outcome.err;
    EXPECT_EQ(outcome.out, "");
    EXPECT_NE(outcome.err.find("--help"), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.err.find("Error: "), std::string::npos) << "no window was attempted: " << outcome.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cli, CliUsageError,
    testing::Values(UsageCase{"UnknownLongOption", {"--bogus"}}, UsageCase{"UnknownShortOption", {"-x"}},
                    UsageCase{"Positional", {"extra"}}, UsageCase{"VerboseWithValue", {"--verbose=5"}},
                    UsageCase{"MissingDeviceValue", {"--device"}},
                    UsageCase{"MissingShortDeviceValue", {"-v", "-d"}},
                    UsageCase{"EmptyDeviceValue", {"--device="}},
                    UsageCase{"DeviceTwice", {"-d", "1532:00a3", "-d", "1532:00a4"}}),
    [](const testing::TestParamInfo<UsageCase>& info) { return std::string{info.param.name}; });

struct SelectorCase {
    const char* name;
    std::vector<std::string> args;
    std::string_view reason;
};

class CliBadSelector : public testing::TestWithParam<SelectorCase> {};

TEST_P(CliBadSelector, ExitsTwoBeforeAnyWindow) {
    const Outcome outcome = run(GetParam().args);
    EXPECT_EQ(outcome.status, 2) << describe(GetParam().args);
    EXPECT_EQ(outcome.out, "");
    // Exactly the one line: a window attempt would have added "Error: ...".
    EXPECT_EQ(outcome.err, "invalid --device: invalid argument: " + std::string{GetParam().reason} + "\n");
}

constexpr std::string_view NO_COLON = "expected VID:PID";
constexpr std::string_view NOT_HEX = "expected hex VID:PID";

INSTANTIATE_TEST_SUITE_P(
    Cli, CliBadSelector,
    testing::Values(SelectorCase{"NoColon", {"--device", "1532"}, NO_COLON},
                    SelectorCase{"NoColonShort", {"-d", "1532"}, NO_COLON},
                    SelectorCase{"NoColonAttached", {"--device=1532"}, NO_COLON},
                    SelectorCase{"NoColonAfterVerbosity", {"-vvv", "-d", "1532"}, NO_COLON},
                    SelectorCase{"BadProductDigits", {"--device", "1532:zz"}, NOT_HEX},
                    SelectorCase{"EmptyVendor", {"--device", ":00a3"}, NOT_HEX},
                    SelectorCase{"EmptyProduct", {"--device", "1532:"}, NOT_HEX},
                    SelectorCase{"VendorOverflow", {"--device", "10000:00a3"}, NOT_HEX},
                    SelectorCase{"SecondColon", {"--device", "1532:00a3:01"}, NOT_HEX},
                    SelectorCase{"NegativeVendor", {"--device=-1:00a3"}, NOT_HEX},
                    SelectorCase{"PrefixOnly", {"--device", "0x:00a3"}, NOT_HEX},
                    SelectorCase{"SpaceInside", {"--device", "15 32:00a3"}, NOT_HEX}),
    [](const testing::TestParamInfo<SelectorCase>& info) { return std::string{info.param.name}; });

struct ShellCase {
    const char* name;
    std::vector<std::string> args;
};

class CliWithoutDisplay : public testing::TestWithParam<ShellCase> {};

// Valid command lines get as far as the window, which fails without a display.
TEST_P(CliWithoutDisplay, ReportsTheShellFailureWithStatusOne) {
    const Outcome outcome = run(GetParam().args);
    EXPECT_EQ(outcome.status, 1) << describe(GetParam().args);
    EXPECT_EQ(outcome.out, "");
    EXPECT_TRUE(outcome.err.starts_with("Error: ")) << outcome.err;
    EXPECT_TRUE(outcome.err.ends_with("\n"));
    EXPECT_EQ(outcome.err.find("invalid --device"), std::string::npos) << outcome.err;
}

INSTANTIATE_TEST_SUITE_P(Cli, CliWithoutDisplay,
                         testing::Values(ShellCase{"NoArguments", {}},
                                         ShellCase{"Selector", {"--device", "1532:00a3"}},
                                         ShellCase{"PrefixedUpperCaseSelector", {"-d", "0x1532:0X00A3"}},
                                         ShellCase{"SpacedSelector", {"-d", " 1532 : 00a3 "}},
                                         ShellCase{"UncataloguedSelector", {"-d", "0:0"}},
                                         ShellCase{"Verbose", {"-vvvvv", "--verbose"}}),
                         [](const testing::TestParamInfo<ShellCase>& info) {
                             return std::string{info.param.name};
                         });

TEST(Cli, MalformedLogDirectiveWarnsAndGoesOn) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string_view then;  // what the run still gets to
    };
    for (const Case& c :
         {Case{{"--device", "1532"}, 2, "invalid --device: invalid argument: expected VID:PID\n"},
          Case{{"--device", "1532:00a3"}, 1, "Error: "}}) {
        const Outcome outcome = run(c.args, {{"VEXIL_LOG", "vexil_gui=loud,vexil_hid=debug,==,off"}});
        EXPECT_EQ(outcome.status, c.status) << describe(c.args);
        for (const char* item : {"'vexil_gui=loud'", "'=='"}) {
            EXPECT_NE(outcome.err.find(item), std::string::npos) << "no warning for " << item << ":\n"
                                                                 << outcome.err;
        }
        EXPECT_NE(outcome.err.find(c.then), std::string::npos) << outcome.err;
        // One warning line per malformed directive, nothing for the good ones.
        std::istringstream lines{outcome.err};
        int warnings = 0;
        for (std::string line; std::getline(lines, line);) {
            warnings += line.find("invalid log directive") != std::string::npos ? 1 : 0;
        }
        EXPECT_EQ(warnings, 2) << outcome.err;
    }
}

}  // namespace

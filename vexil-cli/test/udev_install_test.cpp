// The rule file and the udevadm steps of install and uninstall, in-process,
// with a temporary directory and a stand-in for running udevadm.
#include "udev_install.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "rule_file.hpp"
#include "temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using vexil::cli::test::read_file;
using vexil::cli::test::TempDir;
using vexil::cli::test::write_file;

// The install and uninstall calls below get just a directory, so these tests also pin the file
// name that the commands choose themselves.
constexpr const char* RULES = "70-vexil.rules";

const std::vector<std::string> RELOAD{"udevadm", "control", "--reload-rules"};
const std::vector<std::string> TRIGGER{"udevadm", "trigger", "--action=change", "--subsystem-match=hidraw"};

// Uses lstat so that a symlink reports itself and not its target. The mask drops the file type
// bits, so a regular file with mode 0100644 gives 0644. ASSERT_EQ cannot be used in a function
// that returns a value; if lstat fails, the zeroed struct gives mode 0.
mode_t mode_of(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// Sets the umask for one scope.
class Umask {
public:
    // umask() sets the new mask and returns the old one, so a single call does both. The mask
    // belongs to the whole process, hence the restore in the destructor; a copy would restore it
    // twice.
    explicit Umask(mode_t mask) : previous_(umask(mask)) {}
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;
    ~Umask() { umask(previous_); }

private:
    mode_t previous_;
};

TEST(RuleFile, WritesTheContentWithMode0644AndNoTemporaryLeft) {
    // The masks catch different mistakes: under 077 a file created with 0644 ends up 0600, and
    // under 0 one created with 0666 stays 0666. Mode 0644 under all three means the umask does not
    // decide the result.
    for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{0}}) {
        const Umask scoped(mask);
        const TempDir dir;
        ASSERT_TRUE(vexil::cli::write_file_atomically(dir.path(), RULES, "first\n"));
        EXPECT_EQ(read_file(dir.path() / RULES), "first\n");
        EXPECT_EQ(mode_of(dir.path() / RULES), 0644) << "umask " << mask;
        EXPECT_EQ(dir.entries(), std::vector<std::string>{RULES});
    }
}

TEST(RuleFile, ReplacesAnExistingFileAndIsIdempotent) {
    const TempDir dir;
    // The old text is longer than the new one, so overwriting without truncating would leave a
    // visible tail. The 0600 set next shows that the old mode is not carried over.
    write_file(dir.path() / RULES, "an older, longer rule file\n");
    ASSERT_EQ(chmod((dir.path() / RULES).c_str(), 0600), 0);
    // The first pass replaces the older file, the second replaces the result of the first.
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(vexil::cli::write_file_atomically(dir.path(), RULES, "new\n"));
        EXPECT_EQ(read_file(dir.path() / RULES), "new\n");
        EXPECT_EQ(mode_of(dir.path() / RULES), 0644);
        EXPECT_EQ(dir.entries(), std::vector<std::string>{RULES});
    }
}

TEST(RuleFile, ReplacesASymlinkInsteadOfWritingThroughIt) {
    const TempDir dir;
    const TempDir elsewhere;
    const fs::path victim = elsewhere.path() / "victim";
    write_file(victim, "untouched\n");
    fs::create_symlink(victim, dir.path() / RULES);

    ASSERT_TRUE(vexil::cli::write_file_atomically(dir.path(), RULES, "rule\n"));
    // Reading the path back is not enough, because read_file would give the same text through a
    // link. The link must be gone and its target unchanged.
    EXPECT_FALSE(fs::is_symlink(dir.path() / RULES));
    EXPECT_EQ(read_file(dir.path() / RULES), "rule\n");
    EXPECT_EQ(read_file(victim), "untouched\n");
}

TEST(RuleFile, MissingDirectoryFailsWithTheSystemError) {
    const TempDir dir;
    const auto written = vexil::cli::write_file_atomically(dir.path() / "absent", RULES, "rule\n");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), std::errc::no_such_file_or_directory);
}

TEST(RuleFile, RemoveSaysWhetherThereWasAFile) {
    const TempDir dir;
    write_file(dir.path() / RULES, "rule\n");
    // The result has three outcomes: true, false or an error. Comparing it with a bool also fails
    // when it holds an error, so no separate check is needed.
    EXPECT_EQ(vexil::cli::remove_file(dir.path() / RULES), true);
    EXPECT_TRUE(dir.entries().empty());
    EXPECT_EQ(vexil::cli::remove_file(dir.path() / RULES), false);
    const auto removed = vexil::cli::remove_file(dir.path() / "absent" / RULES);
    EXPECT_EQ(removed, false) << "a missing directory holds no rule either";
}

TEST(FileErrorMessage, AddsTheSudoHintOnlyWhenRightsAreMissing) {
    struct Case {
        std::errc error;
        std::string expected;
    };
    for (const Case& c : {
             Case{std::errc::permission_denied,
                  "cannot write /r/70-vexil.rules: Permission denied. Run: sudo vexil udev install"},
             Case{std::errc::operation_not_permitted,
                  "cannot write /r/70-vexil.rules: Operation not permitted. Run: sudo vexil udev install"},
             Case{std::errc::no_such_file_or_directory,
                  "cannot write /r/70-vexil.rules: No such file or directory"},
             Case{std::errc::read_only_file_system, "cannot write /r/70-vexil.rules: Read-only file system"},
         }) {
        // The last argument is the command that the hint puts after "sudo"; the two cases that are
        // not about rights must leave it out.
        EXPECT_EQ(vexil::cli::file_error_message("write", fs::path{"/r"} / RULES,
                                                 std::make_error_code(c.error), "vexil udev install"),
                  c.expected);
    }
}

// Records every argument vector and answers with the next scripted result.
struct FakeUdevadm {
    std::vector<std::expected<int, std::error_code>> answers;
    std::vector<std::vector<std::string>> calls;

    // The returned callable captures this, so the FakeUdevadm must outlive it and stay in place
    // while it is used.
    vexil::cli::ProgramRunner runner() {
        return [this](std::span<const std::string> argv) -> std::expected<int, std::error_code> {
            // The span only views the caller's strings, so they are copied to stay valid for the
            // checks after the call.
            calls.emplace_back(argv.begin(), argv.end());
            // The call is already recorded, so its answer sits at size minus one. With answers
            // {1}, the first call gets answers[0], which is 1; a second call would find size 2 and
            // get the default 0, success.
            if (calls.size() <= answers.size()) return answers[calls.size() - 1];
            return 0;
        };
    }
};

struct Output {
    std::ostringstream out;
    std::ostringstream err;
};

// One scripted udevadm outcome, shared by the install and uninstall tests. An int answer is an
// exit status, an unexpected one means the program could not be run. The first output line differs
// between the two commands, so each test adds its own.
struct ReloadCase {
    const char* name;
    std::vector<std::expected<int, std::error_code>> answers;
    std::vector<std::vector<std::string>> expected_calls;
    std::vector<std::string> expected_ran;  // "Ran: " lines
    std::string expected_err;
};

// Must stay above RELOAD_CASES, as must RELOAD and TRIGGER: globals in one file are initialized
// from top to bottom, and the table copies their values.
const std::string BOTH_BY_HAND =
    "udevadm control --reload-rules && udevadm trigger --action=change --subsystem-match=hidraw";

// A failed reload stops the sequence, so the trigger is not called and both commands are left to
// do by hand. In TriggerFails the answers {0, 2} let the reload succeed, so its "Ran: " line
// appears and the advice names the trigger alone.
const std::vector<ReloadCase> RELOAD_CASES{
    {"BothSucceed",
     {0, 0},
     {RELOAD, TRIGGER},
     {"udevadm control --reload-rules", "udevadm trigger --action=change --subsystem-match=hidraw"},
     ""},
    {"UdevadmMissing",
     {std::unexpected(std::make_error_code(std::errc::no_such_file_or_directory))},
     {RELOAD},
     {},
     "udevadm not found on PATH. Run as root by hand: " + BOTH_BY_HAND + "\n"},
    {"UdevadmNotExecutable",
     {std::unexpected(std::make_error_code(std::errc::permission_denied))},
     {RELOAD},
     {},
     "cannot run udevadm: Permission denied. Run as root by hand: " + BOTH_BY_HAND + "\n"},
    {"ReloadFails",
     {1},
     {RELOAD},
     {},
     "udevadm control --reload-rules failed with exit status 1. Run as root by hand: " + BOTH_BY_HAND + "\n"},
    {"TriggerFails",
     {0, 2},
     {RELOAD, TRIGGER},
     {"udevadm control --reload-rules"},
     "udevadm trigger --action=change --subsystem-match=hidraw failed with exit status 2. Run as root by "
     "hand: "
     "udevadm trigger --action=change --subsystem-match=hidraw\n"},
};

class UdevReload : public testing::TestWithParam<ReloadCase> {};

// Builds the whole expected stdout: for BothSucceed that is the first line and two "Ran: " lines,
// for ReloadFails the first line alone.
std::string expected_out(const std::string& first_line, const std::vector<std::string>& ran) {
    std::string out = first_line + "\n";
    for (const std::string& command : ran) {
        out += "Ran: " + command + "\n";
    }
    return out;
}

TEST_P(UdevReload, InstallKeepsTheFileAndSucceedsWhateverUdevadmDoes) {
    const ReloadCase& c = GetParam();
    const TempDir dir;
    FakeUdevadm udevadm{c.answers, {}};
    Output output;
    // The status is 0 in all cases, even when udevadm is missing: once the rule file is written, a
    // udevadm problem shows on stderr and not in the status.
    EXPECT_EQ(
        vexil::cli::install_udev_rule({dir.path(), true}, "rule\n", udevadm.runner(), output.out, output.err),
        0);
    EXPECT_EQ(udevadm.calls, c.expected_calls);
    EXPECT_EQ(output.out.str(), expected_out("Wrote " + (dir.path() / RULES).string(), c.expected_ran));
    EXPECT_EQ(output.err.str(), c.expected_err);
    EXPECT_EQ(read_file(dir.path() / RULES), "rule\n");
}

TEST_P(UdevReload, UninstallReloadsTheSameWay) {
    const ReloadCase& c = GetParam();
    const TempDir dir;
    // The file must exist first, otherwise the output would begin with "Nothing to remove" and not
    // "Removed".
    write_file(dir.path() / RULES, "rule\n");
    FakeUdevadm udevadm{c.answers, {}};
    Output output;
    EXPECT_EQ(vexil::cli::uninstall_udev_rule({dir.path(), true}, udevadm.runner(), output.out, output.err),
              0);
    EXPECT_EQ(udevadm.calls, c.expected_calls);
    EXPECT_EQ(output.out.str(), expected_out("Removed " + (dir.path() / RULES).string(), c.expected_ran));
    EXPECT_EQ(output.err.str(), c.expected_err);
    EXPECT_TRUE(dir.entries().empty());
}

// The case name becomes the end of the test name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Udev, UdevReload, testing::ValuesIn(RELOAD_CASES),
                         [](const testing::TestParamInfo<ReloadCase>& info) {
                             return std::string{info.param.name};
                         });

TEST(UdevInstall, NoReloadRunsNothing) {
    const TempDir dir;
    FakeUdevadm udevadm;
    Output output;
    EXPECT_EQ(vexil::cli::install_udev_rule({dir.path(), false}, "rule\n", udevadm.runner(), output.out,
                                            output.err),
              0);
    // Removes the file that the install above wrote and appends to the same streams, so the stdout
    // check below covers both commands in order.
    EXPECT_EQ(vexil::cli::uninstall_udev_rule({dir.path(), false}, udevadm.runner(), output.out, output.err),
              0);
    EXPECT_TRUE(udevadm.calls.empty());
    EXPECT_EQ(output.out.str(),
              "Wrote " + (dir.path() / RULES).string() + "\nRemoved " + (dir.path() / RULES).string() + "\n");
    EXPECT_EQ(output.err.str(), "");
}

TEST(UdevInstall, UnwritableDirectoryFailsBeforeUdevadm) {
    const TempDir dir;
    FakeUdevadm udevadm;
    Output output;
    // A missing directory fails for any user, while one without write permission would still
    // accept files from root.
    const fs::path absent = dir.path() / "absent";
    EXPECT_EQ(
        vexil::cli::install_udev_rule({absent, true}, "rule\n", udevadm.runner(), output.out, output.err), 1);
    EXPECT_TRUE(udevadm.calls.empty());
    EXPECT_EQ(output.out.str(), "");
    EXPECT_EQ(output.err.str(),
              "Error: cannot write " + (absent / RULES).string() + ": No such file or directory\n");
}

TEST(UdevUninstall, NothingToRemoveStillSucceedsAndReloads) {
    const TempDir dir;
    FakeUdevadm udevadm;
    Output output;
    EXPECT_EQ(vexil::cli::uninstall_udev_rule({dir.path(), true}, udevadm.runner(), output.out, output.err),
              0);
    // Compares just the first line; the udevadm steps that follow it are checked through the
    // recorded calls.
    EXPECT_EQ(output.out.str().substr(0, output.out.str().find('\n')),
              "Nothing to remove: " + (dir.path() / RULES).string() + " does not exist");
    EXPECT_EQ(udevadm.calls, (std::vector<std::vector<std::string>>{RELOAD, TRIGGER}));
}

TEST(UdevUninstall, AFailedRemovalIsAnErrorAndRunsNothing) {
    const TempDir dir;
    // A non-empty directory in the rule's place cannot be unlinked.
    fs::create_directories(dir.path() / RULES / "inside");
    FakeUdevadm udevadm;
    Output output;
    EXPECT_EQ(vexil::cli::uninstall_udev_rule({dir.path(), true}, udevadm.runner(), output.out, output.err),
              1);
    // Just the start is compared, because the reason after it depends on the system's error for
    // removing a directory.
    EXPECT_TRUE(output.err.str().starts_with("Error: cannot remove " + (dir.path() / RULES).string() + ": "))
        << output.err.str();
    // The fake would have answered 0, so the empty call list is what shows that the command
    // stopped at the failed removal.
    EXPECT_TRUE(udevadm.calls.empty());
}

}  // namespace

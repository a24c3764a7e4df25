// The rule file and the udevadm steps of install and uninstall, in-process,
// with a temporary directory and a stand-in for running udevadm.
#include "linux/udev_install.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "file_writing.hpp"
#include "temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using vexil::test::read_file;
using vexil::test::TempDir;
using vexil::test::write_file;

// The name joined to each rules directory below. The expected texts in the file error cases spell
// it out again, so changing it here means changing it there too.
constexpr const char* RULES = "70-vexil.rules";

// A packaged rule that is not there.
const fs::path NO_PACKAGE = fs::path{"/nonexistent/vexil-test"} / RULES;

// Argument vectors, one element per argument, compared whole with what the runner receives. Reload
// comes before trigger because the replayed events are to be handled with the rules as they now
// stand on disk.
const std::vector<std::string> RELOAD{"udevadm", "control", "--reload-rules"};
const std::vector<std::string> TRIGGER{"udevadm", "trigger", "--action=change", "--subsystem-match=hidraw"};

// Uses lstat so that a symlink is judged itself and not through its target. The mask drops the
// file type bits and keeps the permission, setuid, setgid and sticky bits. If lstat fails, the
// expectation is recorded and the zeroed struct yields mode 0.
mode_t mode_of(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// Sets the umask for one scope.
class Umask {
public:
    // umask returns the mask it replaces, so one call both sets the new one and saves the old. The
    // mask belongs to the whole process, and copying is deleted because a second object would
    // restore it a second time.
    explicit Umask(mode_t mask) : previous_(umask(mask)) {}
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;
    ~Umask() { umask(previous_); }

private:
    mode_t previous_;
};

TEST(RuleFile, WritesTheContentWithMode0644AndNoTemporaryLeft) {
    // Each mask catches a different shortcut. Under 077 a file created with 0644 ends up as 0600,
    // and under 0 one created with 0666 stays 0666, so the result must be 0644 whatever the mask
    // is.
    for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{0}}) {
        const Umask scoped(mask);
        const TempDir dir;
        ASSERT_TRUE(vexil::cli::write_file_atomically(dir.path(), RULES, "first\n"));
        EXPECT_EQ(read_file(dir.path() / RULES), "first\n");
        EXPECT_EQ(mode_of(dir.path() / RULES), 0644) << "umask " << mask;
        // Compares the full listing, so a temporary file left beside the rule fails the test even
        // when the rule itself is right.
        EXPECT_EQ(dir.entries(), std::vector<std::string>{RULES});
    }
}

TEST(RuleFile, ReplacesAnExistingFileAndIsIdempotent) {
    const TempDir dir;
    // Longer than the new content on purpose: writing over it without truncating would leave the
    // tail of the old text behind.
    write_file(dir.path() / RULES, "an older, longer rule file\n");
    // Starts from 0600 to show that the final 0644 is set by the write and not taken over from the
    // file being replaced.
    ASSERT_EQ(chmod((dir.path() / RULES).c_str(), 0600), 0);
    // The second round meets the file the first one wrote, and must end with the same content,
    // mode and listing.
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
    // The link target sits in a directory of its own, so damage to it can only come from following
    // the link.
    const fs::path victim = elsewhere.path() / "victim";
    write_file(victim, "untouched\n");
    fs::create_symlink(victim, dir.path() / RULES);

    ASSERT_TRUE(vexil::cli::write_file_atomically(dir.path(), RULES, "rule\n"));
    // Reading the path follows links, so the content check alone would also pass if the rule had
    // been written into the target. This check and the one on the target tell the two outcomes
    // apart.
    EXPECT_FALSE(fs::is_symlink(dir.path() / RULES));
    EXPECT_EQ(read_file(dir.path() / RULES), "rule\n");
    EXPECT_EQ(read_file(victim), "untouched\n");
}

TEST(RuleFile, MissingDirectoryFailsWithTheSystemError) {
    const TempDir dir;
    const auto written = vexil::cli::write_file_atomically(dir.path() / "absent", RULES, "rule\n");
    ASSERT_FALSE(written);
    // The error code is compared with a portable condition, so the test does not depend on the
    // number or the category of the underlying error.
    EXPECT_EQ(written.error(), std::errc::no_such_file_or_directory);
}

TEST(RuleFile, RemoveSaysWhetherThereWasAFile) {
    const TempDir dir;
    write_file(dir.path() / RULES, "rule\n");
    // The first removal finds the file and gives true; the repeat finds nothing and gives false,
    // which is a normal result and not an error.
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
    // Only permission_denied and operation_not_permitted get the sudo hint, since more rights
    // would not create a missing directory or make a read-only file system writable. The command
    // passed as the last argument appears in the hint after "sudo".
    for (const Case& c : {
             Case{std::errc::permission_denied,
                  "cannot write /r/70-vexil.rules: Permission denied. Run: sudo vexil udev install"},
             Case{std::errc::operation_not_permitted,
                  "cannot write /r/70-vexil.rules: Operation not permitted. Run: sudo vexil udev install"},
             Case{std::errc::no_such_file_or_directory,
                  "cannot write /r/70-vexil.rules: No such file or directory"},
             Case{std::errc::read_only_file_system, "cannot write /r/70-vexil.rules: Read-only file system"},
         }) {
        EXPECT_EQ(vexil::cli::file_error_message("write", fs::path{"/r"} / RULES,
                                                 std::make_error_code(c.error), "vexil udev install"),
                  c.expected);
    }
}

// Records every argument vector and answers with the next scripted result.
struct FakeUdevadm {
    // One result per call, in order: a number is the exit status of a program that ran, an error
    // means it could not be started.
    std::vector<std::expected<int, std::error_code>> answers;
    std::vector<std::vector<std::string>> calls;

    // The lambda keeps a pointer to this object, so the object must outlive the runner and stay
    // where it is. The arguments are copied because a span only views storage owned by the caller.
    vexil::cli::ProgramRunner runner() {
        return [this](std::span<const std::string> argv) -> std::expected<int, std::error_code> {
            calls.emplace_back(argv.begin(), argv.end());
            // The call is recorded first, so the size already counts it. With answers {0, 2}, the
            // second call sees size 2 and returns answers[1], which is 2. Calls past the end of
            // the script succeed with 0.
            if (calls.size() <= answers.size()) return answers[calls.size() - 1];
            return 0;
        };
    }
};

struct Output {
    // Separate streams let a test check that reports go to one and warnings or errors to the
    // other.
    std::ostringstream out;
    std::ostringstream err;
};

// One udevadm outcome with everything it should cause. Install and uninstall both run through the
// same list, so a new case covers both.
struct ReloadCase {
    const char* name;
    std::vector<std::expected<int, std::error_code>> answers;
    std::vector<std::vector<std::string>> expected_calls;
    // Only commands that exited with 0 are listed; a command that failed appears in expected_err
    // instead.
    std::vector<std::string> expected_ran;  // "Ran: " lines
    std::string expected_err;
};

// Must stay above the case list. Both are built at start-up in order of definition, and the list
// reads this string, as it reads RELOAD and TRIGGER.
const std::string BOTH_BY_HAND =
    "udevadm control --reload-rules && udevadm trigger --action=change --subsystem-match=hidraw";

// A failed first step stops the sequence, so the trigger is not called and the advice names both
// commands. When only the trigger fails, the reload is already done and the advice names the
// trigger alone. A program that is not found has its own wording, apart from other start errors.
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

// Builds the whole expected standard output: the line about the file, then one "Ran: " line per
// successful command. An empty list leaves just the first line.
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
    // The exit status stays 0 even when udevadm fails, because the rule file is in place and the
    // rest can be done by hand. NO_PACKAGE keeps the result independent of what is installed on
    // the machine running the test.
    EXPECT_EQ(vexil::cli::install_udev_rule({dir.path(), true}, "rule\n", NO_PACKAGE, udevadm.runner(),
                                            output.out, output.err),
              0);
    EXPECT_EQ(udevadm.calls, c.expected_calls);
    EXPECT_EQ(output.out.str(), expected_out("Wrote " + (dir.path() / RULES).string(), c.expected_ran));
    EXPECT_EQ(output.err.str(), c.expected_err);
    EXPECT_EQ(read_file(dir.path() / RULES), "rule\n");
}

TEST_P(UdevReload, UninstallReloadsTheSameWay) {
    const ReloadCase& c = GetParam();
    const TempDir dir;
    write_file(dir.path() / RULES, "rule\n");
    FakeUdevadm udevadm{c.answers, {}};
    Output output;
    // Removal counts as the success here, so a failing udevadm again changes only the messages and
    // not the exit status.
    EXPECT_EQ(vexil::cli::uninstall_udev_rule({dir.path(), true}, NO_PACKAGE, udevadm.runner(), output.out,
                                              output.err),
              0);
    EXPECT_EQ(udevadm.calls, c.expected_calls);
    EXPECT_EQ(output.out.str(), expected_out("Removed " + (dir.path() / RULES).string(), c.expected_ran));
    EXPECT_EQ(output.err.str(), c.expected_err);
    EXPECT_TRUE(dir.entries().empty());
}

INSTANTIATE_TEST_SUITE_P(Udev, UdevReload, testing::ValuesIn(RELOAD_CASES),
                         [](const testing::TestParamInfo<ReloadCase>& info) {
                             // The name becomes part of the test name, so it must be unique and
                             // made of letters and digits.
                             return std::string{info.param.name};
                         });

TEST(UdevInstall, NoReloadRunsNothing) {
    const TempDir dir;
    FakeUdevadm udevadm;
    Output output;
    EXPECT_EQ(vexil::cli::install_udev_rule({dir.path(), false}, "rule\n", NO_PACKAGE, udevadm.runner(),
                                            output.out, output.err),
              0);
    EXPECT_EQ(vexil::cli::uninstall_udev_rule({dir.path(), false}, NO_PACKAGE, udevadm.runner(), output.out,
                                              output.err),
              0);
    EXPECT_TRUE(udevadm.calls.empty());
    // Both commands wrote to the same stream, so this one comparison checks both lines, their
    // order and the absence of "Ran: " lines.
    EXPECT_EQ(output.out.str(),
              "Wrote " + (dir.path() / RULES).string() + "\nRemoved " + (dir.path() / RULES).string() + "\n");
    EXPECT_EQ(output.err.str(), "");
}

TEST(UdevInstall, UnwritableDirectoryFailsBeforeUdevadm) {
    const TempDir dir;
    FakeUdevadm udevadm;
    Output output;
    const fs::path absent = dir.path() / "absent";
    EXPECT_EQ(vexil::cli::install_udev_rule({absent, true}, "rule\n", NO_PACKAGE, udevadm.runner(),
                                            output.out, output.err),
              1);
    // Nothing changed on disk, so there is nothing for udev to reload; the write has to fail
    // before the runner is used.
    EXPECT_TRUE(udevadm.calls.empty());
    EXPECT_EQ(output.out.str(), "");
    EXPECT_EQ(output.err.str(),
              "Error: cannot write " + (absent / RULES).string() + ": No such file or directory\n");
}

TEST(UdevUninstall, NothingToRemoveStillSucceedsAndReloads) {
    const TempDir dir;
    FakeUdevadm udevadm;
    Output output;
    EXPECT_EQ(vexil::cli::uninstall_udev_rule({dir.path(), true}, NO_PACKAGE, udevadm.runner(), output.out,
                                              output.err),
              0);
    // Only the first line is compared, because the successful reload and trigger add their own
    // lines after it.
    EXPECT_EQ(output.out.str().substr(0, output.out.str().find('\n')),
              "Nothing to remove: " + (dir.path() / RULES).string() + " does not exist");
    // The reload is still done with no file to remove, so running uninstall again can complete a
    // reload that failed earlier.
    EXPECT_EQ(udevadm.calls, (std::vector<std::vector<std::string>>{RELOAD, TRIGGER}));
}

TEST(UdevUninstall, AFailedRemovalIsAnErrorAndRunsNothing) {
    const TempDir dir;
    // A non-empty directory in the rule's place cannot be unlinked.
    fs::create_directories(dir.path() / RULES / "inside");
    FakeUdevadm udevadm;
    Output output;
    EXPECT_EQ(vexil::cli::uninstall_udev_rule({dir.path(), true}, NO_PACKAGE, udevadm.runner(), output.out,
                                              output.err),
              1);
    // Only the start of the message is fixed. The system text after it depends on which call
    // reports the failure for a directory.
    EXPECT_TRUE(output.err.str().starts_with("Error: cannot remove " + (dir.path() / RULES).string() + ": "))
        << output.err.str();
    EXPECT_TRUE(udevadm.calls.empty());
}

// The options a user gave and the command text expected to repeat them. The directory is held
// unquoted, so it can also be compared with what a shell reads back.
struct CommandCase {
    const char* name;
    std::string dir;
    bool reload;
    std::string expected;
};

class UdevCommandText : public testing::TestWithParam<CommandCase> {};

// What a shell makes of `printf %s <word>`.
std::string shell_reads(const std::string& word) {
    // The word is appended as it is, so the shell applies its own splitting, expansion and quote
    // removal. Lost quotes show up: /srv/my rules would become two arguments, which printf %s
    // joins as /srv/myrules.
    const std::string command = "printf %s " + word;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return "(popen failed)";
    std::string text;
    // The character is kept in an int because EOF lies outside the range of byte values; a char
    // could confuse the two.
    for (int c = std::fgetc(pipe); c != EOF; c = std::fgetc(pipe)) text += static_cast<char>(c);
    pclose(pipe);
    return text;
}

TEST_P(UdevCommandText, KeepsTheUsersOptionsQuotedForTheShell) {
    const CommandCase& c = GetParam();
    const std::string command = vexil::cli::udev_command("install", {.dir = c.dir, .reload = c.reload});
    EXPECT_EQ(command, c.expected);
    const std::string prefix = "vexil udev install --dir ";
    // Cases with the default directory print no --dir and so have no word to check; the text
    // comparison above covers them.
    if (command.starts_with(prefix)) {
        std::string word = command.substr(prefix.size());
        // Cuts the trailing option so that only the directory word is left. For "/srv/r
        // --no-reload", 18 characters minus 12 leaves the 6 of "/srv/r".
        if (!c.reload) word.resize(word.size() - std::string_view{" --no-reload"}.size());
        EXPECT_EQ(shell_reads(word), c.dir) << word;
    }
}

// The default directory is left out of the command and a plain path stays unquoted. Anything
// special to a shell goes in single quotes, where $, backquotes, ; and * have no effect. A single
// quote cannot appear inside them, so it's becomes 'it'\''s': close, escaped quote, reopen.
INSTANTIATE_TEST_SUITE_P(
    Udev, UdevCommandText,
    testing::Values(
        CommandCase{"Defaults", "/etc/udev/rules.d", true, "vexil udev install"},
        CommandCase{"NoReload", "/etc/udev/rules.d", false, "vexil udev install --no-reload"},
        CommandCase{"PlainDir", "/srv/rules-2.d", true, "vexil udev install --dir /srv/rules-2.d"},
        CommandCase{"DirAndNoReload", "/srv/r", false, "vexil udev install --dir /srv/r --no-reload"},
        CommandCase{"Space", "/srv/my rules", true, "vexil udev install --dir '/srv/my rules'"},
        CommandCase{"Quote", "/srv/it's", true, R"(vexil udev install --dir '/srv/it'\''s')"},
        CommandCase{"ShellSyntax", "/srv/$(id)`id`;*", true, "vexil udev install --dir '/srv/$(id)`id`;*'"}),
    [](const testing::TestParamInfo<CommandCase>& info) { return std::string{info.param.name}; });

// A local rules directory and a packaged rule, each in its own temporary
// directory, either of them present or not.
class PackagedRule : public testing::Test {
protected:
    [[nodiscard]] fs::path local_rule() const { return local_.path() / RULES; }
    [[nodiscard]] fs::path packaged_rule() const { return package_.path() / RULES; }
    // Both rules start out absent, and a test creates the ones it needs. Their contents differ
    // from each other and from the "rule" text passed to install, so a read shows which one is in
    // place.
    void install_package() const { write_file(packaged_rule(), "packaged\n"); }
    void install_locally() const { write_file(local_rule(), "local\n"); }
    // Reload is on, so an empty call list in these tests comes from the decision to do nothing and
    // not from the option.
    [[nodiscard]] vexil::cli::UdevTarget target() const { return {.dir = local_.path(), .reload = true}; }
    // The complete warning with its newline. The suggested command carries --dir because the local
    // directory here is not the default one.
    [[nodiscard]] std::string shadow_line() const {
        return "Warning: " + local_rule().string() + " shadows the packaged rule " +
               packaged_rule().string() +
               ", so package upgrades do not reach it. Remove it with: sudo vexil udev uninstall --dir " +
               local_.path().string() + "\n";
    }

    FakeUdevadm udevadm_;
    Output output_;

private:
    TempDir local_;
    TempDir package_;
};

TEST_F(PackagedRule, InstallWritesNothingWhenThePackageProvidesAccess) {
    install_package();
    EXPECT_EQ(vexil::cli::install_udev_rule(target(), "rule\n", packaged_rule(), udevadm_.runner(),
                                            output_.out, output_.err),
              0);
    // Success with nothing written: a local copy would take the place of the packaged rule, so
    // install leaves the directory empty and has no reason to call udevadm.
    EXPECT_EQ(output_.out.str(), "The package already provides access: " + packaged_rule().string() +
                                     " is installed. Nothing written.\n");
    EXPECT_EQ(output_.err.str(), "");
    EXPECT_FALSE(fs::exists(local_rule()));
    EXPECT_TRUE(udevadm_.calls.empty());
    EXPECT_EQ(read_file(packaged_rule()), "packaged\n");
}

TEST_F(PackagedRule, InstallWarnsThatALocalCopyShadowsIt) {
    install_package();
    install_locally();
    EXPECT_EQ(vexil::cli::install_udev_rule(target(), "rule\n", packaged_rule(), udevadm_.runner(),
                                            output_.out, output_.err),
              0);
    EXPECT_TRUE(output_.out.str().starts_with("The package already provides access: ")) << output_.out.str();
    // The warning goes to the error stream while the exit status stays 0. The existing local copy
    // is neither updated nor removed; that is left to the user.
    EXPECT_EQ(output_.err.str(), shadow_line());
    EXPECT_EQ(read_file(local_rule()), "local\n");
    EXPECT_TRUE(udevadm_.calls.empty());
}

TEST_F(PackagedRule, UninstallRemovesOnlyTheLocalCopy) {
    install_package();
    install_locally();
    EXPECT_EQ(vexil::cli::uninstall_udev_rule(target(), packaged_rule(), udevadm_.runner(), output_.out,
                                              output_.err),
              0);
    // No shadow warning is expected, since the local copy is gone once the command succeeds. The
    // reload then lets udev pick up the packaged rule instead.
    EXPECT_EQ(output_.err.str(), "");
    EXPECT_FALSE(fs::exists(local_rule()));
    EXPECT_EQ(read_file(packaged_rule()), "packaged\n");
    EXPECT_EQ(udevadm_.calls, (std::vector<std::vector<std::string>>{RELOAD, TRIGGER}));
}

TEST_F(PackagedRule, UninstallThatCannotRemoveTheLocalCopyWarnsOfTheShadow) {
    install_package();
    // A non-empty directory in the rule's place cannot be unlinked.
    fs::create_directories(local_rule() / "inside");
    EXPECT_EQ(vexil::cli::uninstall_udev_rule(target(), packaged_rule(), udevadm_.runner(), output_.out,
                                              output_.err),
              1);
    // The warning comes before the error. The directory standing at the local path counts as
    // existing, so the packaged rule is still shadowed after the failed removal.
    EXPECT_TRUE(
        output_.err.str().starts_with(shadow_line() + "Error: cannot remove " + local_rule().string()))
        << output_.err.str();
    EXPECT_TRUE(udevadm_.calls.empty());
}

TEST_F(PackagedRule, NoWarningWithoutBothFiles) {
    // The command text the warning would suggest. It plays no part in whether there is a warning.
    const std::string remove = "vexil udev uninstall";
    // Walks through all four states in turn: neither file, local only, packaged only, both. Only
    // the last gives a warning, as a local rule without a package shadows nothing.
    EXPECT_EQ(vexil::cli::shadow_warning(local_rule(), packaged_rule(), remove), std::nullopt);
    install_locally();
    EXPECT_EQ(vexil::cli::shadow_warning(local_rule(), packaged_rule(), remove), std::nullopt);
    // Takes the local file away again so that the next check sees the packaged rule alone.
    fs::remove(local_rule());
    install_package();
    EXPECT_EQ(vexil::cli::shadow_warning(local_rule(), packaged_rule(), remove), std::nullopt);
    install_locally();
    EXPECT_NE(vexil::cli::shadow_warning(local_rule(), packaged_rule(), remove), std::nullopt);
}

}  // namespace

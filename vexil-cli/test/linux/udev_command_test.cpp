// `vexil udev ...` as a user runs it: the built binary, a temporary rules
// directory, and a stub udevadm on PATH that records its argument vectors.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "run_vexil.hpp"
#include "temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using vexil::cli::test::Outcome;
using vexil::cli::test::run_vexil;
using vexil::cli::test::RunOptions;
using vexil::cli::test::StdoutTo;
using vexil::test::read_file;
using vexil::test::TempDir;
using vexil::test::write_file;

// The rule file's name, which the tests join to a temporary directory.
constexpr const char* RULES = "70-vexil.rules";
// One line of the stub's log. The brackets show where each argument begins and ends, so two
// arguments passed as one would not match.
const std::string RELOAD = "[control][--reload-rules]";
const std::string TRIGGER = "[trigger][--action=change][--subsystem-match=hidraw]";
// The commands as the program prints them for the user to run, in the same order as RELOAD and
// TRIGGER.
const std::string BY_HAND =
    "udevadm control --reload-rules && udevadm trigger --action=change --subsystem-match=hidraw";

// A directory holding only a stub udevadm, to be the whole PATH. The stub
// appends one line per run, each argument in brackets, and exits `status`.
class StubPath {
public:
    // The stub logs the call before it exits, so a failing run is recorded too.
    explicit StubPath(int status) {
        const fs::path stub = bin_.path() / "udevadm";
        // The shell's printf repeats its format for each argument, so `control --reload-rules` is
        // logged as `[control][--reload-rules]`, and the echo ends the line. The script needs no
        // other program on PATH: /bin/sh is named in full, and printf and echo are normally built
        // into it.
        write_file(stub, "#!/bin/sh\nprintf '[%s]' \"$@\" >> '" + log().string() + "'\necho >> '" +
                             log().string() + "'\nexit " + std::to_string(status) + "\n");
        // Mode 0755. The shell has to read the script as well as execute it, so other users need
        // both rights.
        fs::permissions(stub, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    }
    // Lets another user run the stub and append to its log.
    void share() const {
        // Others may enter and list the stub's directory but not change it.
        fs::permissions(bin_.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                         fs::perms::others_read | fs::perms::others_exec);
        // The stub creates its log on the first run, which needs write access to the directory
        // itself.
        fs::permissions(logs_.path(), fs::perms::all);
    }
    [[nodiscard]] std::string path_variable() const { return bin_.path().string(); }
    [[nodiscard]] fs::path log() const { return logs_.path() / "udevadm.log"; }
    // Returns the recorded runs in order, one string each. Tests that expect no call compare with
    // an empty list, so a log that was never created has to read as empty text.
    [[nodiscard]] std::vector<std::string> calls() const {
        std::vector<std::string> lines;
        std::istringstream in(read_file(log()));
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }

private:
    // The stub and its log have separate directories, so `share` can open the log's to writing
    // without doing the same for the stub's.
    TempDir bin_;
    TempDir logs_;
};

// The binary reads the real packaged rule's path; with the package
// installed on this machine, install would say so and write nothing.
class UdevCommand : public testing::Test {
protected:
    void SetUp() override {
        if (fs::exists("/usr/lib/udev/rules.d/70-vexil.rules")) {
            // A skip in SetUp keeps the test body from running.
            GTEST_SKIP() << "vexil's package is installed on this machine";
        }
    }
};

// Runs the binary as the current user with the given PATH and captures what it prints.
Outcome run_with_path(const std::vector<std::string>& args, const std::string& path) {
    return run_vexil(args, RunOptions{.env = {{"PATH", path}},
                                      .uid = std::nullopt,
                                      .stdout_to = StdoutTo::Capture,
                                      .cwd = std::nullopt});
}

// Gets the expected rule text from the binary itself, so the install tests compare the file with
// `udev rule` and need no copy that could fall behind.
std::string printed_rule() {
    const Outcome outcome = run_vexil({"udev", "rule"});
    EXPECT_EQ(outcome.status, 0);
    return outcome.out;
}

TEST_F(UdevCommand, RulePrintsTheRuleFileOnly) {
    const Outcome outcome = run_vexil({"udev", "rule"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
    EXPECT_TRUE(outcome.out.starts_with("# ")) << outcome.out;
    // The kernel writes HID device names with upper-case hex digits, so the rule has to use 00A6
    // where the command line would show 00a6.
    EXPECT_NE(outcome.out.find(R"(KERNELS=="*:1532:00A6.*")"), std::string::npos);
}

TEST_F(UdevCommand, InstallWritesTheRuleThenRunsUdevadmTwice) {
    const TempDir rules;
    const StubPath udevadm(0);
    const fs::path file = rules.path() / RULES;
    // The second pass installs over an existing file and must give the same output, file and mode
    // as the first.
    for (int run = 0; run < 2; ++run) {
        const Outcome outcome =
            run_with_path({"udev", "install", "--dir", rules.path().string()}, udevadm.path_variable());
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(outcome.err, "");
        EXPECT_EQ(outcome.out, "Wrote " + file.string() +
                                   "\nRan: udevadm control --reload-rules\n"
                                   "Ran: udevadm trigger --action=change --subsystem-match=hidraw\n");
        // Atomic and idempotent: the one file, the same bytes, nothing left beside it.
        EXPECT_EQ(rules.entries(), std::vector<std::string>{RULES});
        EXPECT_EQ(read_file(file), printed_rule());
        // The `struct` keyword is required, because the function `stat` has the same name.
        struct stat status {};
        ASSERT_EQ(stat(file.c_str(), &status), 0);
        // The mask drops the file-type bits and keeps the permissions. The rule must be readable
        // by everyone but writable only by its owner.
        EXPECT_EQ(status.st_mode & 07777, 0644U);
    }
    // Two calls for each install. The reload has to come first, or the triggered events would be
    // handled under the old rules.
    EXPECT_EQ(udevadm.calls(), (std::vector<std::string>{RELOAD, TRIGGER, RELOAD, TRIGGER}));
}

TEST_F(UdevCommand, UninstallRemovesTheRuleAndReloads) {
    const TempDir rules;
    const StubPath udevadm(0);
    // The content isn't Vexil's rule, so this also shows that uninstall goes by the file name
    // alone.
    write_file(rules.path() / RULES, "old\n");
    write_file(rules.path() / "60-other.rules", "kept\n");
    // The added models' rule belongs to `probe --save` and `forget`.
    write_file(rules.path() / "71-vexil-added.rules", "kept\n");
    const Outcome outcome =
        run_with_path({"udev", "uninstall", "--dir", rules.path().string()}, udevadm.path_variable());
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    // Only the first line is compared here; the udevadm calls are checked through the stub's log
    // below.
    EXPECT_EQ(outcome.out.substr(0, outcome.out.find('\n')), "Removed " + (rules.path() / RULES).string());
    EXPECT_EQ(rules.entries(), (std::vector<std::string>{"60-other.rules", "71-vexil-added.rules"}));
    EXPECT_EQ(udevadm.calls(), (std::vector<std::string>{RELOAD, TRIGGER}));
}

TEST_F(UdevCommand, NoReloadLeavesUdevadmAlone) {
    const TempDir rules;
    const StubPath udevadm(0);
    // The order matters: uninstall removes the file that install has just written to the same
    // directory.
    for (const char* action : {"install", "uninstall"}) {
        const Outcome outcome = run_with_path({"udev", action, "--dir", rules.path().string(), "--no-reload"},
                                              udevadm.path_variable());
        EXPECT_EQ(outcome.status, 0) << action;
        // Neither a "Ran:" line nor the advice to run udevadm by hand may appear.
        EXPECT_EQ(outcome.out.find("udevadm"), std::string::npos) << outcome.out;
    }
    EXPECT_TRUE(udevadm.calls().empty());
}

TEST_F(UdevCommand, MissingOrFailingUdevadmPrintsTheCommandsAndSucceeds) {
    struct Case {
        const char* name;
        int stub_status;
        bool stub_on_path;
        std::string err;
        std::vector<std::string> calls;
    };
    // In the "absent" case the stub exists but PATH names an empty directory, so nothing is
    // logged. In the "failing" case the stub exits 1 on the reload and the trigger is never tried,
    // hence the single call.
    for (const Case& c : {
             Case{
                 "absent", 0, false, "udevadm not found on PATH. Run as root by hand: " + BY_HAND + "\n", {}},
             Case{"failing",
                  1,
                  true,
                  "udevadm control --reload-rules failed with exit status 1. Run as root by hand: " +
                      BY_HAND + "\n",
                  {RELOAD}},
         }) {
        // Each action gets its own directory, so uninstall starts with no rule to remove and must
        // still succeed.
        for (const char* action : {"install", "uninstall"}) {
            const TempDir rules;
            const StubPath udevadm(c.stub_status);
            const TempDir empty;
            const Outcome outcome =
                run_with_path({"udev", action, "--dir", rules.path().string()},
                              c.stub_on_path ? udevadm.path_variable() : empty.path().string());
            EXPECT_EQ(outcome.status, 0) << c.name << " " << action;
            EXPECT_EQ(outcome.err, c.err) << c.name << " " << action;
            EXPECT_EQ(udevadm.calls(), c.calls) << c.name << " " << action;
            // The rule stays installed although udevadm failed. Wrapping the literal in a
            // std::string compares the text, not two pointers.
            EXPECT_EQ(rules.entries().size(), action == std::string{"install"} ? 1U : 0U);
        }
    }
}

// Root may write anywhere, so a root test run drops to nobody for this.
RunOptions without_rights(const std::string& path) {
    RunOptions options{
        .env = {{"PATH", path}}, .uid = std::nullopt, .stdout_to = StdoutTo::Capture, .cwd = std::nullopt};
    // Directory permissions don't hold root back, so without this switch the permission errors
    // would not occur. Any other user keeps its own id.
    if (geteuid() == 0) options.uid = vexil::cli::test::NOBODY;
    return options;
}

TEST_F(UdevCommand, UnwritableDirectoryExitsOneWithTheSudoHint) {
    const TempDir rules;
    const StubPath udevadm(0);
    // Recognisable content, so the check at the end can tell that the old file was neither
    // replaced nor removed.
    write_file(rules.path() / RULES, "installed by root\n");
    // Mode 0555. Creating, renaming and deleting a file need write access to its directory, so
    // this blocks install and uninstall alike, whatever the file's own mode is.
    fs::permissions(rules.path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read |
                                      fs::perms::others_exec);
    struct Case {
        const char* action;
        const char* verb;
    };
    // The two actions differ only in the verb of the error; both print a sudo command that repeats
    // the action and the directory.
    for (const Case& c : {Case{"install", "write"}, Case{"uninstall", "remove"}}) {
        const Outcome outcome = run_vexil({"udev", c.action, "--dir", rules.path().string()},
                                          without_rights(udevadm.path_variable()));
        EXPECT_EQ(outcome.status, 1) << c.action;
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, "Error: cannot " + std::string{c.verb} + " " +
                                   (rules.path() / RULES).string() +
                                   ": Permission denied. Run: sudo vexil udev " + c.action + " --dir " +
                                   rules.path().string() + "\n");
    }
    EXPECT_EQ(read_file(rules.path() / RULES), "installed by root\n");
    // After a failed write or removal, udevadm must not be called.
    EXPECT_TRUE(udevadm.calls().empty());
}

TEST_F(UdevCommand, TheSudoHintKeepsTheDirQuotedAndNoReload) {
    const TempDir parent;
    // The space in the name is what forces the hint to quote the directory.
    const fs::path rules = parent.path() / "rules dir";
    fs::create_directory(rules);
    // Mode 0711 lets another user pass through the parent to reach the directory inside it,
    // without being able to list it.
    fs::permissions(parent.path(), fs::perms::owner_all | fs::perms::others_exec | fs::perms::group_exec);
    // No one gets the write bit, so the install fails whether it runs as the owner or as nobody.
    fs::permissions(rules, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                               fs::perms::others_exec);
    const StubPath udevadm(0);
    const Outcome outcome = run_vexil({"udev", "install", "--no-reload", "--dir", rules.string()},
                                      without_rights(udevadm.path_variable()));
    EXPECT_EQ(outcome.status, 1);
    // The hint puts `--no-reload` after `--dir`, although the command line had them the other way
    // round. Dropping either would make the suggested command do something else than the user
    // asked for.
    EXPECT_EQ(outcome.err, "Error: cannot write " + (rules / RULES).string() +
                               ": Permission denied. Run: sudo vexil udev install --dir '" + rules.string() +
                               "' --no-reload\n");
    // Gives the owner write access back before the temporary directories go out of scope.
    fs::permissions(rules, fs::perms::owner_all);
}

// Syncing the directory comes after the rename: the rule is in place, so a
// failure there is a warning and udevadm still runs.
TEST_F(UdevCommand, ADirectoryThatWillNotSyncIsAWarning) {
    const TempDir rules;
    const StubPath udevadm(0);
    // Here the install gets as far as udevadm, possibly as nobody, so that user must be able to
    // run the stub and write its log. The other tests that drop rights fail before this point.
    udevadm.share();
    // Writable but not readable: the rule can be created and renamed, but
    // the directory cannot be opened to sync it.
    fs::permissions(rules.path(), fs::perms::owner_write | fs::perms::owner_exec | fs::perms::group_write |
                                      fs::perms::group_exec | fs::perms::others_write |
                                      fs::perms::others_exec);
    const Outcome outcome = run_vexil({"udev", "install", "--dir", rules.path().string()},
                                      without_rights(udevadm.path_variable()));
    const fs::path file = rules.path() / RULES;
    // The exit status stays 0 and stdout is the same as for a normal install; the failed sync
    // shows only on stderr.
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "Wrote " + file.string() +
                               "\nRan: udevadm control --reload-rules\n"
                               "Ran: udevadm trigger --action=change --subsystem-match=hidraw\n");
    EXPECT_EQ(outcome.err, "Warning: cannot sync " + rules.path().string() +
                               ": Permission denied. The rule is in place, but a crash may undo it.\n");
    EXPECT_EQ(udevadm.calls(), (std::vector<std::string>{RELOAD, TRIGGER}));
    // Gives the owner back the read right, which listing the directory requires.
    fs::permissions(rules.path(), fs::perms::owner_all);
    EXPECT_EQ(read_file(file), printed_rule());
}

// A --dir that is empty or names no directory is refused while parsing:
// nothing is written anywhere, not even in the working directory.
TEST_F(UdevCommand, DirMustNameAnExistingDirectory) {
    // Used as the working directory of each run, so a file written to a relative path would turn
    // up in its entries.
    const TempDir work;
    const StubPath udevadm(0);
    for (const std::string& dir :
         {std::string{}, (work.path() / "absent").string(), std::string{"/dev/null"}}) {
        for (const char* action : {"install", "uninstall"}) {
            const Outcome outcome = run_vexil({"udev", action, "--dir", dir},
                                              RunOptions{.env = {{"PATH", udevadm.path_variable()}},
                                                         .uid = std::nullopt,
                                                         .stdout_to = StdoutTo::Capture,
                                                         .cwd = work.path()});
            // Status 2 marks a usage error, unlike the 1 that a permission failure gives.
            EXPECT_EQ(outcome.status, 2) << action << " --dir '" << dir << "'";
            EXPECT_EQ(outcome.out, "");
            // Only the shared beginning is compared, since the message goes on differently for an
            // absent path and for a file.
            EXPECT_NE(outcome.err.find("--dir: Directory "), std::string::npos) << outcome.err;
        }
    }
    EXPECT_TRUE(work.entries().empty());
    EXPECT_TRUE(udevadm.calls().empty());
}

// A mouse newer than the catalogue, from the owner's first look to its
// removal: listed as unknown, probed and saved (the models file and the
// added rule written, udev reloaded), then used as a built-in model, then
// forgotten. Everything sent to the mouse before `set` is a read.
TEST_F(UdevCommand, AnAddedModelIsSavedUsedAndForgotten) {
    // Holds the models file and one bus log per run.
    const TempDir home;
    const TempDir rules;
    const StubPath udevadm(0);
    // The "vexil" directory doesn't exist yet, so the first save has to create it.
    const fs::path models = home.path() / "vexil" / "mice.json";
    const fs::path added_rule = rules.path() / "71-vexil-added.rules";
    int runs = 0;
    // Pairs what a command printed with what it sent to the mouse, so both can be checked for the
    // same run.
    struct Run {
        Outcome outcome;
        std::vector<std::string> writes;  // the reports sent, as hex
    };
    // Each call starts a new process, and the environment describes the same mouse each time. Only
    // the models file and the rule carry anything from one step to the next, so the order of the
    // steps below matters.
    const auto run = [&](const std::vector<std::string>& args) {
        // The counter gives each run a log of its own: bus-1.log, bus-2.log and so on. Writes from
        // one command can't be counted for another.
        const fs::path bus_log = home.path() / ("bus-" + std::to_string(++runs) + ".log");
        Run result{
            run_vexil(args, RunOptions{.env = vexil::cli::test::with_hidsim(
                                           "00e0,product=Razer New Mouse,ids=1f,absent=idle/battery,leds=04",
                                           {{"PATH", udevadm.path_variable()},
                                            {"HIDSIM_LOG", bus_log.string()},
                                            {"VEXIL_MICE_FILE", models.string()},
                                            {"VEXIL_UDEV_RULES_DIR", rules.path().string()}}),
                                       .uid = std::nullopt,
                                       .stdout_to = StdoutTo::Capture,
                                       .cwd = std::nullopt}),
            {}};
        // A missing log counts as no traffic, not as an error.
        std::istringstream log(fs::exists(bus_log) ? read_file(bus_log) : "");
        for (std::string line; std::getline(log, line);) {
            std::istringstream fields(line);
            std::string time, kind, path, bytes;
            // A log line is four fields separated by spaces; only lines of kind "write" are kept,
            // with their bytes as hex.
            fields >> time >> kind >> path >> bytes;
            if (kind == "write") result.writes.push_back(bytes);
        }
        return result;
    };
    const auto only_reads = [](const Run& r) {
        // Two hex digits make one byte, so position 16 is the first digit of byte 8, the command
        // id. A leading 8 marks a read. An empty list passes too, so this says nothing about
        // whether anything was sent.
        return std::ranges::all_of(r.writes, [](const std::string& w) { return w.substr(16, 1) == "8"; });
    };
    // The rule matches the product id in upper case, although the commands below take it as 00e0.
    const std::string rule_line = R"(SUBSYSTEM=="hidraw", KERNELS=="*:1532:00E0.*", TAG+="uaccess")";

    const Run unknown = run({"list"});
    EXPECT_NE(unknown.outcome.out.find("Razer devices Vexil does not know:"), std::string::npos)
        << unknown.outcome.out;
    // Listing must not send the mouse anything, not even a read.
    EXPECT_TRUE(unknown.writes.empty());

    // The output checked below also fixes the order: the rule is written and udev reloaded before
    // the model is reported as added.
    const Run saved = run({"probe", "1532:00e0", "--save"});
    ASSERT_EQ(saved.outcome.status, 0) << saved.outcome.err;
    EXPECT_EQ(saved.outcome.err, "");
    EXPECT_NE(saved.outcome.out.find("Wrote " + added_rule.string() +
                                     "\nRan: udevadm control --reload-rules\n"
                                     "Ran: udevadm trigger --action=change --subsystem-match=hidraw\n"
                                     "Added Razer New Mouse (1532:00e0) to " +
                                     models.string() + "\n"),
              std::string::npos)
        << saved.outcome.out;
    EXPECT_NE(saved.outcome.out.find("Please send this record to the Vexil project"), std::string::npos);
    EXPECT_TRUE(only_reads(saved)) << "the probe only reads, also when it saves";
    EXPECT_EQ(udevadm.calls(), (std::vector<std::string>{RELOAD, TRIGGER}));
    const std::string rule = read_file(added_rule);
    // The rule must be the last line of the file, with a newline before and after it.
    EXPECT_TRUE(rule.ends_with("\n" + rule_line + "\n")) << rule;
    struct stat status {};
    ASSERT_EQ(stat(models.c_str(), &status), 0);
    // The models file is readable by everyone and writable only by its owner, like the installed
    // rule.
    EXPECT_EQ(status.st_mode & 07777, 0644U);

    const Run listed = run({"list"});
    EXPECT_NE(listed.outcome.out.find("Razer New Mouse"), std::string::npos) << listed.outcome.out;
    // The model must also have left the unknown section, not merely appear among the known ones.
    EXPECT_EQ(listed.outcome.out.find("does not know"), std::string::npos) << listed.outcome.out;

    const Run info = run({"info"});
    EXPECT_EQ(info.outcome.status, 0) << info.outcome.err;
    // The text marks a model from the models file with "(added)"; the JSON below uses a flag of
    // its own.
    EXPECT_NE(info.outcome.out.find("Razer New Mouse (added)"), std::string::npos) << info.outcome.out;
    EXPECT_TRUE(only_reads(info));
    const Run json = run({"info", "--json"});
    EXPECT_NE(json.outcome.out.find(R"("added":true)"), std::string::npos) << json.outcome.out;

    // The DPI request under the transaction id the probe learned (0x1f).
    const Run set = run({"set", "dpi", "1200", "900"});
    EXPECT_EQ(set.outcome.status, 0) << set.outcome.err;
    // Setting the DPI takes exactly one report, with no read before or after it.
    ASSERT_EQ(set.writes.size(), 1U);
    // Byte 2 is the transaction id 1f. Bytes 7 and 8 are class 04 and id 05, whose leading 0 means
    // it is not a read. Then 04b0 is 1200 for x and 0384 is 900 for y, high byte first.
    EXPECT_TRUE(set.writes[0].starts_with("00001f0000000704050104b00384")) << set.writes[0];

    // A hand-edited record whose name carries a newline and a udev key:
    // another save keeps it, and only its ids reach the rule.
    const std::string evil = R"({"name":"Evil\nRUN+=\"/bin/sh\"","id":"1532:00e1","interface":0,)"
                             R"("firmware_transaction_id":31,"serial_transaction_id":31})";
    const std::string saved_text = read_file(models);
    // Puts the new record in front of the saved one: the old text is taken from its first brace
    // on, which drops its opening bracket but keeps the closing one.
    write_file(models, "[" + evil + "," + saved_text.substr(saved_text.find('{')));
    // Saving a model that is already in the file succeeds. It also rewrites the rule from all the
    // records, which is how 00E1 gets in.
    ASSERT_EQ(run({"probe", "1532:00e0", "--save"}).outcome.status, 0);
    const std::string both = read_file(added_rule);
    EXPECT_EQ(both.find("RUN"), std::string::npos) << both;
    EXPECT_EQ(both.find("Evil"), std::string::npos) << both;
    EXPECT_NE(both.find(R"(KERNELS=="*:1532:00E1.*")"), std::string::npos) << both;
    EXPECT_NE(read_file(models).find("Evil"), std::string::npos) << "the other record is kept";

    // Each id is removed in its own run; only after the second one is the file left without
    // models.
    for (const char* id : {"1532:00e1", "1532:00e0"}) {
        const Run forgotten = run({"forget", id});
        EXPECT_EQ(forgotten.outcome.status, 0) << forgotten.outcome.err;
        EXPECT_NE(forgotten.outcome.out.find(std::string{"Removed "} + id + " from " + models.string()),
                  std::string::npos)
            << forgotten.outcome.out;
        // Forgetting changes files only and sends the mouse nothing.
        EXPECT_TRUE(forgotten.writes.empty());
    }
    // The models file stays, as an empty array, while the rule file is deleted.
    EXPECT_EQ(read_file(models), "[]\n");
    EXPECT_FALSE(fs::exists(added_rule)) << "no model left, no rule";
    EXPECT_EQ(rules.entries(), std::vector<std::string>{});

    const Run again = run({"forget", "1532:00e0"});
    // Forgetting a model that isn't there is an error, so a second attempt doesn't pass silently.
    EXPECT_EQ(again.outcome.status, 1);
    EXPECT_EQ(again.outcome.err, "Error: 1532:00e0 is not an added model in " + models.string() + "\n");
    const Run gone = run({"list"});
    // The mouse is unknown again, just as in the first step.
    EXPECT_NE(gone.outcome.out.find("Razer devices Vexil does not know:"), std::string::npos);
}

// A models file that is not a JSON array is never overwritten.
TEST_F(UdevCommand, SaveLeavesABrokenModelsFileAsItIs) {
    const TempDir home;
    const TempDir rules;
    const fs::path models = home.path() / "mice.json";
    write_file(models, "[{\"name\":");
    const Outcome outcome =
        run_vexil({"probe", "1532:00e0", "--save"},
                  RunOptions{.env = vexil::cli::test::with_hidsim(
                                 "00e0,ids=1f", {{"VEXIL_MICE_FILE", models.string()},
                                                 {"VEXIL_UDEV_RULES_DIR", rules.path().string()}}),
                             .uid = std::nullopt,
                             .stdout_to = StdoutTo::Capture,
                             .cwd = std::nullopt});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.err.find("Error: " + models.string() + ":1: not valid JSON"), std::string::npos)
        << outcome.err;
    EXPECT_NE(outcome.err.find("; nothing was written"), std::string::npos) << outcome.err;
    // The broken text has to survive byte for byte, so the user can still repair it.
    EXPECT_EQ(read_file(models), "[{\"name\":");
    EXPECT_EQ(rules.entries(), std::vector<std::string>{});
    // The models file is the only entry, so no temporary file was left beside it.
    EXPECT_EQ(home.entries(), std::vector<std::string>{"mice.json"});
}

// Without a rules folder there is no udev to read a rule: the model is
// saved, and no folder is made for a rule nothing would read.
TEST_F(UdevCommand, SaveWithoutARulesFolderWritesNoRule) {
    const TempDir home;
    const fs::path models = home.path() / "mice.json";
    // Neither of the two levels exists, so creating either one would show up in the entries of
    // `home`.
    const fs::path no_rules = home.path() / "udev" / "rules.d";
    const Outcome outcome = run_vexil(
        {"probe", "1532:00e0", "--save"},
        RunOptions{.env = vexil::cli::test::with_hidsim(
                       "00e0,ids=1f",
                       {{"VEXIL_MICE_FILE", models.string()}, {"VEXIL_UDEV_RULES_DIR", no_rules.string()}}),
                   .uid = std::nullopt,
                   .stdout_to = StdoutTo::Capture,
                   .cwd = std::nullopt});
    // The absent folder is reported on stdout and isn't a failure: the model itself was saved.
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(
        outcome.out.find("No added rule written: " + no_rules.string() + " does not exist (no udev here)\n"),
        std::string::npos)
        << outcome.out;
    // A "udev" entry here would mean the command had created the folder.
    EXPECT_EQ(home.entries(), std::vector<std::string>{"mice.json"});
}

}  // namespace

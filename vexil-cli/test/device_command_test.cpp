// The device commands of the built binary with libhidsim preloaded in place
// of hidapi: exit statuses, what reaches the bus, and that a usage error
// opens nothing at all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "run_vexil.hpp"
#include "temp_dir.hpp"

namespace {

using vexil::cli::test::describe;
using vexil::cli::test::Outcome;
using vexil::cli::test::run_vexil;
using vexil::cli::test::RunOptions;
using vexil::cli::test::StdoutTo;
using vexil::cli::test::with_hidsim;
using vexil::test::read_file;
using vexil::test::TempDir;

// The bus calls hidsim logged, by kind ("enumerate", "open", "write", ...).
struct BusLog {
    // One entry for each log line, in the order the calls were logged; an empty vector means the
    // program never reached the bus.
    std::vector<std::string> kinds;
    std::vector<std::string> writes;  // hex bytes of each write

    // Returns an int so that tests can compare it with plain literals without mixing signed and
    // unsigned values.
    [[nodiscard]] int count(const std::string& kind) const {
        return static_cast<int>(std::count(kinds.begin(), kinds.end(), kind));
    }
};

// One simulated bus with its own log. A test calls run first and log afterwards; the log lives in
// a temporary directory owned by the object, so two objects never see each other's calls.
class Simulated {
public:
    // mice describes the simulated devices: entries separated by semicolons, each a product id
    // followed by comma-separated settings, as in "0067,open_error=Permission denied;0084". env is
    // taken by value because the log path is added to it before it is passed on.
    Outcome run(const std::vector<std::string>& args, const std::string& mice,
                vexil::cli::test::EnvChanges env = {}) {
        // Set after the caller's changes, so it replaces any HIDSIM_LOG among them and log() reads
        // the file this run wrote.
        env["HIDSIM_LOG"] = log_path().string();
        return run_vexil(args, RunOptions{.env = with_hidsim(mice, std::move(env)),
                                          .uid = std::nullopt,
                                          .stdout_to = StdoutTo::Capture,
                                          .cwd = std::nullopt});
    }

    // Reads the file afresh on each call, so keep the returned value when several checks should
    // look at the same snapshot.
    [[nodiscard]] BusLog log() const {
        BusLog log;
        std::istringstream in(read_file(log_path()));
        for (std::string line; std::getline(in, line);) {
            std::istringstream fields(line);
            std::string time;
            std::string kind;
            std::string path;
            std::string bytes;
            // Fields are separated by white space. The strings are declared inside the loop, so a
            // line without a fourth field leaves bytes empty and does not keep those of the line
            // before.
            fields >> time >> kind >> path >> bytes;
            log.kinds.push_back(kind);
            // writes holds only the write lines, so its indexes do not match those of kinds.
            if (kind == "write") log.writes.push_back(bytes);
        }
        return log;
    }

private:
    // Used by both run and log, which keeps the writer and the reader on the same file.
    [[nodiscard]] std::filesystem::path log_path() const { return dir_.path() / "bus.log"; }
    TempDir dir_;
};

// Carries no expected message: these rows are about the exit status and the untouched bus, and the
// wording of each refusal is left to the parser's tests.
struct UsageCase {
    const char* name;
    std::vector<std::string> args;
};

class MalformedValue : public testing::TestWithParam<UsageCase> {};

TEST_P(MalformedValue, ExitsTwoWithoutTouchingTheBus) {
    Simulated sim;
    // A mouse is present on purpose. With one there to be found, an empty log shows that the
    // arguments were refused before any device was looked for.
    const Outcome outcome = sim.run(GetParam().args, "0084");
    EXPECT_EQ(outcome.status, 2) << describe(GetParam().args) << "\n" << outcome.err;
    EXPECT_EQ(outcome.out, "");
    EXPECT_NE(outcome.err, "");
    // Stricter than checking for writes: even an enumeration, which changes nothing on a device,
    // fails the test.
    EXPECT_TRUE(sim.log().kinds.empty()) << "nothing enumerated or opened";
}

// One row for each kind of refusal: not a number, an empty list item, a malformed colour, values
// out of range, a bad device selector and an unknown option. They run the built program, so they
// also cover the way from the parser's result to the process's exit status.
INSTANTIATE_TEST_SUITE_P(
    Binary, MalformedValue,
    testing::Values(UsageCase{"DpiNotANumber", {"set", "dpi", "abc"}},
                    UsageCase{"StagesEmptyItem", {"set", "stages", "400,,800"}},
                    UsageCase{"ColorFiveDigits", {"set", "effect", "static", "--color", "12345"}},
                    UsageCase{"ThresholdOutOfRange", {"set", "threshold", "30"}},
                    UsageCase{"SpeedOutOfRange",
                              {"set", "effect", "reactive", "--color", "ff0000", "--speed", "9"}},
                    UsageCase{"BadSelector", {"info", "--device", "1532"}},
                    UsageCase{"UnknownOption", {"list", "--bogus"}}),
    [](const testing::TestParamInfo<UsageCase>& info) { return std::string{info.param.name}; });

TEST(DeviceCommands, SetDpiWritesOneReportAndNothingElse) {
    Simulated sim;
    // The axes differ so that swapping X and Y in the report would show.
    const Outcome outcome = sim.run({"set", "dpi", "1200", "900"}, "0084");
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "");
    const BusLog log = sim.log();
    // An ASSERT, because the next check indexes the first write.
    ASSERT_EQ(log.writes.size(), 1U);
    // Report id 0, status 0, transaction id 0x3f, then class 0x04, id 0x05:
    // store 0x01, X 1200 (0x04b0), Y 900 (0x0384), big-endian.
    EXPECT_TRUE(log.writes[0].starts_with("00003f0000000704050104b00384")) << log.writes[0];
    // One open matched by one close: the command uses a single handle and closes it before the
    // program ends.
    EXPECT_EQ(log.count("open"), 1);
    EXPECT_EQ(log.count("close"), 1);
}

TEST(DeviceCommands, UnsupportedSettingExitsOneAndWritesNothing) {
    Simulated sim;
    // 10 lies within the 5 to 25 the parser accepts, so the refusal comes from what this mouse
    // supports, and the status is 1 where a usage error would give 2.
    const Outcome outcome = sim.run({"set", "threshold", "10"}, "0084");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "Error: device reports the command is not supported\n");
    // The refusal is reached without sending a report, although the message speaks of the device.
    EXPECT_TRUE(sim.log().writes.empty());
}

TEST(DeviceCommands, InfoJsonOfAWirelessMouse) {
    Simulated sim;
    // The settings after the id are the state the simulated mouse reports, and the checks below
    // look for the same numbers: battery=40 becomes level_percent 40, and charging=1 becomes true.
    const Outcome outcome = sim.run({"info", "--json"}, "007d,battery=40,charging=1,threshold=20,idle=600");
    // Stops here on failure, since parsing an empty or partial stdout as JSON would throw and hide
    // the program's own message.
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const nlohmann::json info = nlohmann::json::parse(outcome.out);
    EXPECT_EQ(info.at("model"), "Razer DeathAdder V2 Pro (Wireless)");
    // The whole object is compared, so an added or missing battery key fails as well as a wrong
    // value.
    EXPECT_EQ(info.at("battery"),
              (nlohmann::json{{"level_percent", 40}, {"charging", true}, {"low_threshold_percent", 20}}));
    EXPECT_EQ(info.at("idle_seconds"), 600);
    // The connect-time read: at most ten exchanges, all of them reads.
    const BusLog log = sim.log();
    // An upper limit, not an exact count, so the reads may become fewer without a change here.
    EXPECT_LE(log.writes.size(), 10U);
    for (const std::string& write : log.writes) {
        // Each byte is two hex digits, so digits 16 and 17 are byte 8, the command id. In the DPI
        // write above that byte is 05; a first digit of 8 means the high bit is set, which marks a
        // read.
        EXPECT_EQ(write.substr(16, 1), "8") << "command id " << write.substr(16, 2);
    }
}

// The JSON lines byte for byte: compact, keys in the documented order. The
// Windows program is checked against the same files.
TEST(DeviceCommands, JsonLinesAreCompactAndOrdered) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string mice;
        std::string out;
    };
    // Comparing text and not parsed JSON is what catches a change in key order or spacing. The
    // longer expected lines come from data files, so a deliberate change to the output means
    // updating those files.
    for (const Case& c : {
             Case{"info",
                  {"info", "--json"},
                  "007d,battery=40,charging=1,threshold=20,idle=600",
                  read_file(VEXIL_CLI_TEST_DATA "/info-json.out")},
             Case{"list",
                  {"list", "--json"},
                  "0067,open_error=Permission denied;0084;00e0,product=Razer New Mouse",
                  read_file(VEXIL_CLI_TEST_DATA "/list-json.out")},
             Case{"list without mice", {"list", "--json"}, "", "{\"devices\":[],\"unknown\":[]}\n"},
         }) {
        // Built anew for each case, so no log carries over from the one before.
        Simulated sim;
        const Outcome outcome = sim.run(c.args, c.mice);
        EXPECT_EQ(outcome.status, 0) << c.name;
        EXPECT_EQ(outcome.out, c.out) << c.name;
    }
}

// A receiver that is still busy when the 500 ms deadline passes: the read
// timed out. info prints what it read, then the error, and exits 1; set
// exits 1 with the same message, since nothing confirmed the write.
TEST(DeviceCommands, AReceiverBusyAtTheDeadlineIsATimeout) {
    const std::string timeout = "Error: device timed out responding to command\n";
    {
        Simulated sim;
        // The simulated two-second delay is well beyond the 500 ms deadline, so the outcome does
        // not hang on small timing differences.
        const Outcome outcome = sim.run({"info", "--json"}, "006f,delay=2s");
        EXPECT_EQ(outcome.status, 1) << outcome.err;
        // Only the end is compared, which leaves room for other lines ahead of the error; the set
        // half below demands that the error is all there is.
        EXPECT_TRUE(outcome.err.ends_with(timeout)) << outcome.err;
        const nlohmann::json info = nlohmann::json::parse(outcome.out);
        EXPECT_EQ(info.at("id"), "1532:006f");
        // The partial output still names the mouse, but a value whose read never finished is left
        // out and not printed as null or zero.
        EXPECT_FALSE(info.contains("dpi")) << info;
    }
    {
        Simulated sim;
        const Outcome outcome = sim.run({"set", "dpi", "1600"}, "006f,delay=2s");
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.out, "");
        // Here stderr must be the error and nothing else, and stdout stays empty, so a script
        // cannot take the write for done.
        EXPECT_EQ(outcome.err, timeout);
    }
}

// -v names the model opened, under the command's own log target.
TEST(DeviceCommands, VerboseNamesTheModelOpened) {
    const std::string line = "[info vexil_cli] opened Razer DeathAdder V2 (1532:0084)\n";
    // The flag is tried before the subcommand and after it, once with a command that writes and
    // once with one that reads.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-v", "set", "dpi", "1000"}, std::vector<std::string>{"info", "-v"}}) {
        Simulated sim;
        const Outcome outcome = sim.run(args, "0084");
        EXPECT_EQ(outcome.status, 0) << describe(args);
        EXPECT_NE(outcome.err.find(line), std::string::npos) << describe(args) << "\n" << outcome.err;
    }
    Simulated sim;
    // The same kind of command without the flag must leave stderr empty, which shows that the line
    // comes from -v and is not always printed.
    EXPECT_EQ(sim.run({"set", "dpi", "1000"}, "0084").err, "") << "quiet without -v";
}

TEST(DeviceCommands, InfoWithoutAMouseExitsOne) {
    Simulated sim;
    const Outcome outcome = sim.run({"info"}, "");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "");
    // No --device was given, so there is no product id to name and the message shows 0000 after
    // the vendor id.
    EXPECT_EQ(outcome.err, "Error: no Razer device with VID:PID 1532:0000 found on this system\n");
}

TEST(DeviceCommands, ListCoversDeniedOtherVendorsAndNoDevice) {
    struct Case {
        const char* name;
        std::string mice;
        std::string out;
    };
    // The expected tables also fix the layout. Columns are as wide as their longest cell, so
    // "Razer Naga Trinity" gets one extra space to line up with "Razer DeathAdder V2", and "Razer
    // Dock" is padded to the width of "Razer New Mouse". Paths are numbered in the order the mice
    // are given. Devices Vexil does not know come in a section of their own, each with the probe
    // command to run.
    for (const Case& c : {
             Case{"none", "", "No supported mouse found.\n"},
             Case{"unknown Razer device only", "00e0,product=Razer New Mouse",
                  "No supported mouse found.\n"
                  "\n"
                  "Razer devices Vexil does not know:\n"
                  "  1532:00e0  Razer New Mouse  sudo vexil probe 1532:00e0 --save\n"},
             Case{"unknown after supported", "0084;00e0,product=Razer New Mouse;00e1,product=Razer Dock",
                  "Model                VID:PID    Interface  Path          Access\n"
                  "Razer DeathAdder V2  1532:0084  0          /dev/hidsim0  ok\n"
                  "\n"
                  "Razer devices Vexil does not know:\n"
                  "  1532:00e0  Razer New Mouse  sudo vexil probe 1532:00e0 --save\n"
                  "  1532:00e1  Razer Dock       sudo vexil probe 1532:00e1 --save\n"},
             Case{"denied", "0067,open_error=Permission denied;0084",
                  "Model                VID:PID    Interface  Path          Access\n"
                  "Razer Naga Trinity   1532:0067  0          /dev/hidsim0  permission denied\n"
                  "Razer DeathAdder V2  1532:0084  0          /dev/hidsim1  ok\n"},
         }) {
        Simulated sim;
        const Outcome outcome = sim.run({"list"}, c.mice);
        // Listing succeeds even when nothing is found or a device cannot be opened; both are shown
        // in the output and are not errors.
        EXPECT_EQ(outcome.status, 0) << c.name;
        EXPECT_EQ(outcome.out, c.out) << c.name;
        EXPECT_EQ(outcome.err, "") << c.name;
        EXPECT_TRUE(sim.log().writes.empty()) << c.name;
    }
}

// `vexil probe`: its output and status, and that it only ever reads (a
// read's command id has its high bit set).
const std::string PROBE_TEXT =
    "Group     Transaction id  Value\n"
    "firmware  0x3f            1.2\n"
    "serial    0x3f            PM2012H0000001\n"
    "dpi       0x3f            800x800\n"
    "stages    0x3f            400, 800, 1600 (active 2)\n"
    "polling   0x3f            1000 Hz\n"
    "lighting  0x3f            Logo: 255\n"
    "\n"
    "The record it would add:\n"
    "{\n"
    "  \"name\": \"Razer New Mouse\",\n"
    "  \"id\": \"1532:00e0\",\n"
    "  \"interface\": 0,\n"
    "  \"firmware_transaction_id\": 63,\n"
    "  \"serial_transaction_id\": 63,\n"
    "  \"dpi\": {\n"
    "    \"min\": 100,\n"
    "    \"max\": 1600,\n"
    "    \"stages\": 3,\n"
    "    \"transaction_id\": 63\n"
    "  },\n"
    "  \"polling\": {\n"
    "    \"rates_hz\": [\n"
    "      125,\n"
    "      500,\n"
    "      1000\n"
    "    ],\n"
    "    \"transaction_id\": 63\n"
    "  },\n"
    "  \"lighting\": {\n"
    "    \"zones\": [\n"
    "      \"Logo\"\n"
    "    ],\n"
    "    \"effects\": [\n"
    "      \"static\"\n"
    "    ],\n"
    "    \"transaction_id\": 63,\n"
    "    \"static_as_colour_row\": false\n"
    "  }\n"
    "}\n"
    "\n"
    "18 exchanges, all of them reads; nothing was written to the device.\n"
    "\n"
    "Please send this record to the Vexil project (`vexil probe 1532:00e0 --json` prints it alone), so the "
    "model can join the built-in catalogue. Nothing is sent from here.\n";

// Covers the cases that end before any exchange, the one where the mouse stays silent, and a full
// probe in both output forms.
TEST(DeviceCommands, ProbeOutputAndExitStatus) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string mice;
        int status;
        std::string out;
        std::string err;
        // Whether the case should reach the device at all.
        bool sends;
    };
    // Shared by the json and text cases, so both describe the same mouse. The id 3f given here
    // appears in the output as 0x3f in the table and as 63 in the record, and the absent idle and
    // battery groups have no row in either.
    const std::string wired = "00e0,product=Razer New Mouse,ids=3f,absent=idle/battery,leds=04";
    // A model already in the catalogue is answered with status 0 and no traffic. A device that is
    // not there gives 1, also without traffic, while a sleeping one gives 1 after requests that
    // got no reply.
    for (const Case& c : {
             Case{"catalogued",
                  {"probe", "1532:0084"},
                  "0084",
                  0,
                  "1532:0084 is the Razer DeathAdder V2, which Vexil already supports; nothing to probe.\n",
                  "",
                  false},
             Case{"absent",
                  {"probe", "1532:00e0"},
                  "0084",
                  1,
                  "",
                  "Error: no Razer device with VID:PID 1532:00e0 found on this system\n",
                  false},
             Case{"asleep",
                  {"probe", "1532:00e0"},
                  "00e0,asleep=1",
                  1,
                  "",
                  "1532:00e0 did not answer; if it is wireless, move it to wake it and run the probe again\n",
                  true},
             Case{"json",
                  {"probe", "1532:00e0", "--json", "--name", "Razer Newest"},
                  wired,
                  0,
                  read_file(VEXIL_CLI_TEST_DATA "/probe-json.out"),
                  "",
                  true},
             Case{"text", {"probe", "1532:00e0"}, wired, 0, PROBE_TEXT, "", true},
         }) {
        Simulated sim;
        const Outcome outcome = sim.run(c.args, c.mice);
        EXPECT_EQ(outcome.status, c.status) << c.name;
        EXPECT_EQ(outcome.out, c.out) << c.name;
        EXPECT_EQ(outcome.err, c.err) << c.name;
        const BusLog log = sim.log();
        // Checks both directions: cases that should stay silent must have no writes, and the
        // others must have some. Without it the loop below would pass on an empty log and prove
        // nothing.
        EXPECT_EQ(log.writes.empty(), !c.sends) << c.name;
        for (const std::string& write : log.writes) {
            EXPECT_EQ(write.substr(16, 1), "8") << c.name << ": command id " << write.substr(16, 2);
        }
    }
}

TEST(DeviceCommands, ListJsonMarksTheDeniedInterface) {
    Simulated sim;
    const Outcome outcome = sim.run({"list", "--json"}, "0067,open_error=Permission denied");
    // Denied access does not make the listing fail; the status stays 0 and the entry itself tells
    // of it.
    ASSERT_EQ(outcome.status, 0);
    const nlohmann::json list = nlohmann::json::parse(outcome.out);
    // Guards the [0] lookups that follow, and shows that the interface is listed although it could
    // not be opened.
    ASSERT_EQ(list.at("devices").size(), 1U);
    EXPECT_EQ(list["devices"][0].at("access"), "permission denied");
    // The access state is given twice, as text for people and as a boolean for scripts, and the
    // two must agree.
    EXPECT_EQ(list["devices"][0].at("accessible"), false);
}

TEST(DeviceCommands, VersionIsTheBuildsVersionText) {
    // "<rev7> (<rev12>, built <UTC time>)", as the window prints it.
    const std::regex form{
        R"(vexil ([0-9a-f]{7}) \(([0-9a-f]{12}), built \d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\+00:00\)\n)"};
    for (const char* flag : {"--version", "-V"}) {
        // The DPI value is left out on purpose: the version flag has to win over the missing
        // argument, which alone would be a usage error. No simulated mouse is set up, as none is
        // needed.
        const Outcome outcome = run_vexil({"set", "dpi", flag});
        EXPECT_EQ(outcome.status, 0) << flag;
        std::smatch match;
        // match refers into outcome.out, so outcome must outlive it, and its groups mean something
        // only after a successful match.
        ASSERT_TRUE(std::regex_match(outcome.out, match, form)) << outcome.out;
        // The short revision must be the start of the long one: for the long form 0123456789ab it
        // has to be 0123456.
        EXPECT_EQ(match[2].str().substr(0, 7), match[1].str());
    }
}

TEST(DeviceCommands, LoggingFollowsVerbosityAndTheEnvironment) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        vexil::cli::test::EnvChanges env;
        bool opening;  // the transport's debug line
        bool reports;  // its trace lines
        // Lines expected on stderr about log directives that could not be read, one for each
        // directive.
        int warnings;
    };
    // Two -v flags show the transport's debug line, and three add its trace lines. VEXIL_LOG takes
    // the place of the flags and does not add to them, so "off" silences even -vvv. The malformed
    // value splits at its comma into two bad directives, hence two warnings; the command still
    // runs and still succeeds.
    for (const Case& c : {
             Case{"quiet", {"set", "dpi", "1000"}, {}, false, false, 0},
             Case{"-vv", {"set", "dpi", "1000", "-vv"}, {}, true, false, 0},
             Case{"-vvv", {"-vvv", "set", "dpi", "1000"}, {}, true, true, 0},
             Case{"VEXIL_LOG",
                  {"set", "dpi", "1000"},
                  {{"VEXIL_LOG", "vexil_hid::transport=trace"}},
                  true,
                  true,
                  0},
             Case{"VEXIL_LOG replaces -v",
                  {"set", "dpi", "1000", "-vvv"},
                  {{"VEXIL_LOG", "off"}},
                  false,
                  false,
                  0},
             Case{"malformed VEXIL_LOG",
                  {"set", "dpi", "1000"},
                  {{"VEXIL_LOG", "vexil_hid=loud,=="}},
                  false,
                  false,
                  2},
         }) {
        Simulated sim;
        const Outcome outcome = sim.run(c.args, "0084", c.env);
        EXPECT_EQ(outcome.status, 0) << c.name << "\n" << outcome.err;
        // The search result is compared with the expected flag, so the line's absence is checked
        // as strictly as its presence.
        EXPECT_EQ(outcome.err.find("[debug vexil_hid::transport] opening") != std::string::npos, c.opening)
            << c.name << "\n"
            << outcome.err;
        // Class 04 with command 05 is the report that sets the DPI, the same pair of bytes the DPI
        // write test looks for.
        EXPECT_EQ(outcome.err.find("[trace vexil_hid::transport] TX class=04 cmd=05") != std::string::npos,
                  c.reports)
            << c.name << "\n"
            << outcome.err;
        int warnings = 0;
        std::istringstream lines(outcome.err);
        for (std::string line; std::getline(lines, line);) {
            // Only lines that begin with the warning count, so the same words inside another log
            // line do not.
            warnings += line.starts_with("warning: invalid log directive") ? 1 : 0;
        }
        EXPECT_EQ(warnings, c.warnings) << c.name << "\n" << outcome.err;
        // Logging must not change what the command does: at every level, and with a malformed
        // setting too, exactly one report is sent.
        EXPECT_EQ(sim.log().writes.size(), 1U) << c.name;
    }
}

}  // namespace

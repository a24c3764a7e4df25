// Setting the bus up from HIDSIM_* variables, as the preloaded build does.
#include <gtest/gtest.h>
#include <hidapi.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <set>

#include "bus_fixture.hpp"
#include "environment_variable.hpp"

namespace hidsim::test {
namespace {

using test::PrintTo;

// Each row feeds one HIDSIM_MICE text to parse_mice, then compares the number of mice built, the
// number of warnings and, through check, the fields. A text can hold several entries separated by
// semicolons, and an entry is either taken whole or dropped with a warning, so one bad key costs
// the mouse its good keys too.
struct ParseCase {
    const char* name;
    const char* text;
    std::size_t mice;
    std::size_t warnings;
    // A plain function pointer, so the lambdas in the table can't capture anything. It is called
    // for each row and must not be null.
    void (*check)(const std::vector<MouseConfig>&);
};

// Stands in for check in rows that expect no mice, where indexing mice[0] would read past the end.
void nothing_more(const std::vector<MouseConfig>&) {}

const ParseCase PARSE_CASES[] = {
    {"product_only", "007c", 1, 0,
     [](const std::vector<MouseConfig>& mice) {
         // The text gives only a product id, so the vendor id and the single interface 0 are
         // defaults.
         EXPECT_EQ(mice[0].vendor_id, 0x1532);
         EXPECT_EQ(mice[0].product_id, 0x007c);
         EXPECT_EQ(mice[0].interfaces, std::vector<int>{0});
         EXPECT_TRUE(mice[0].unsupported_commands.empty());
     }},
    {"every_key",
     "00A4,interface=1,interface=0,battery=50,charging=1,dpi=1600x800,polling=500,idle=600,threshold=10,"
     "serial=ABC123,firmware=1.5,open_error=Permission denied,unplug_after=3",
     1, 0,
     [](const std::vector<MouseConfig>& mice) {
         const MouseConfig& m = mice[0];
         EXPECT_EQ(m.product_id, 0x00a4);
         // Repeated interface keys add up in text order, 1 before 0, and replace the default {0}
         // instead of extending it.
         EXPECT_EQ(m.interfaces, (std::vector<int>{1, 0}));
         // The percentage becomes a byte level: 50 * 255 / 100 is 127.5, kept as 128. Truncating
         // would give 127.
         EXPECT_EQ(m.state.battery_level, 128);
         EXPECT_TRUE(m.state.charging);
         EXPECT_EQ(m.state.dpi_x, 1600);
         EXPECT_EQ(m.state.dpi_y, 800);
         // The state holds a code for the rate, not 500 itself. A rate without a known code, such
         // as 250 in a later row, drops the entry.
         EXPECT_EQ(m.state.polling_code, 0x02);
         EXPECT_EQ(m.state.idle_seconds, 600);
         // Scaled like the battery level: 10 * 255 / 100 is 25.5, kept as 26, which is 0x1a.
         EXPECT_EQ(m.state.low_threshold, 0x1a);
         EXPECT_EQ(m.state.serial, "ABC123");
         EXPECT_EQ(m.state.firmware_major, 1);
         EXPECT_EQ(m.state.firmware_minor, 5);
         // A value runs to the next comma, so it may contain spaces.
         EXPECT_EQ(m.faults.open_error, "Permission denied");
         EXPECT_EQ(m.unplug_after, 3);
     }},
    {"dpi_single_value_sets_both", "007c,dpi=1200", 1, 0,
     [](const std::vector<MouseConfig>& mice) {
         EXPECT_EQ(mice[0].state.dpi_x, 1200);
         EXPECT_EQ(mice[0].state.dpi_y, 1200);
     }},
    {"battery_off_refuses_battery_commands", "007c,battery=off", 1, 0,
     [](const std::vector<MouseConfig>& mice) {
         // "off" is not a level: it marks these two class 0x07 commands as unsupported, while "on"
         // leaves the set empty.
         EXPECT_TRUE(mice[0].unsupported_commands.contains(command_key(0x07, 0x80)));
         EXPECT_TRUE(mice[0].unsupported_commands.contains(command_key(0x07, 0x01)));
     }},
    {"battery_on_keeps_them", "007c,battery=on", 1, 0,
     [](const std::vector<MouseConfig>& mice) { EXPECT_TRUE(mice[0].unsupported_commands.empty()); }},
    {"several_mice_and_empty_entries", "007c;;0084;", 2, 0,
     [](const std::vector<MouseConfig>& mice) { EXPECT_EQ(mice[1].product_id, 0x0084); }},
    {"receiver_delay_and_late_kind", "006f,delay=31ms,late=stale", 1, 0,
     [](const std::vector<MouseConfig>& mice) {
         EXPECT_EQ(mice[0].receiver.delay, std::chrono::milliseconds(31));
         EXPECT_EQ(mice[0].receiver.late, Receiver::Late::Stale);
         // The delay and late keys leave the count of late reads at 0, so here time alone decides
         // when the answer is ready.
         EXPECT_EQ(mice[0].receiver.late_reads, 0);
     }},
    {"receiver_busy_by_default", "006f,delay=1s", 1, 0,
     [](const std::vector<MouseConfig>& mice) {
         EXPECT_EQ(mice[0].receiver.delay, std::chrono::seconds(1));
         EXPECT_EQ(mice[0].receiver.late, Receiver::Late::Busy);
     }},
    {"receiver_delay_in_microseconds_and_busy", "006f,late=busy,delay=800us", 1, 0,
     [](const std::vector<MouseConfig>& mice) {
         // The keys may come in either order: a late kind given before the delay is kept.
         EXPECT_EQ(mice[0].receiver.delay, std::chrono::microseconds(800));
         EXPECT_EQ(mice[0].receiver.late, Receiver::Late::Busy);
     }},
    {"no_delay_is_wired", "006f", 1, 0,
     [](const std::vector<MouseConfig>& mice) {
         EXPECT_EQ(mice[0].receiver.delay, std::chrono::nanoseconds(0));
     }},
    {"delay_without_unit", "006f,delay=31", 0, 1, nothing_more},
    {"delay_without_number", "006f,delay=ms", 0, 1, nothing_more},
    {"delay_negative", "006f,delay=-5ms", 0, 1, nothing_more},
    {"delay_unknown_unit", "006f,delay=31min", 0, 1, nothing_more},
    {"unknown_late_kind", "006f,delay=31ms,late=slow", 0, 1, nothing_more},
    {"bad_product_id", "zz7c", 0, 1, nothing_more},
    {"product_id_too_large", "12345", 0, 1, nothing_more},
    {"missing_value", "007c,dpi", 0, 1, nothing_more},
    {"unknown_key", "007c,colour=red", 0, 1, nothing_more},
    {"unknown_polling_rate", "007c,polling=250", 0, 1, nothing_more},
    {"battery_above_100", "007c,battery=101", 0, 1, nothing_more},
    {"firmware_without_minor", "007c,firmware=1", 0, 1, nothing_more},
    {"trailing_garbage_in_number", "007c,idle=60s", 0, 1, nothing_more},
    {"probe_keys", "00e0,product=Razer New,ids=1f/3f,ids.lighting=ff,absent=battery/idle,leds=04/01,asleep=1",
     1, 0,
     [](const std::vector<MouseConfig>& mice) {
         const MouseConfig& m = mice[0];
         EXPECT_EQ(m.product, L"Razer New");
         const std::set<std::uint8_t> both{0x1f, 0x3f};
         // Lighting is left out because the ids.lighting key, coming after ids, gave that group a
         // set of its own.
         for (const Group group :
              {Group::Firmware, Group::Serial, Group::Dpi, Group::Polling, Group::Idle, Group::Battery}) {
             EXPECT_EQ(m.transaction_ids.at(group), both);
         }
         EXPECT_EQ(m.transaction_ids.at(Group::Lighting), std::set<std::uint8_t>{0xff});
         // Slashes separate the parts of a list. The result is a set, so the order in the text
         // doesn't matter, but an empty part, as in "04//01", is refused.
         EXPECT_EQ(m.absent_groups, (std::set<Group>{Group::Battery, Group::Idle}));
         EXPECT_EQ(m.led_ids, (std::set<std::uint8_t>{0x04, 0x01}));
         EXPECT_TRUE(m.asleep);
     }},
    {"later_ids_key_wins", "00e0,ids.dpi=3f,ids=1f", 1, 0,
     [](const std::vector<MouseConfig>& mice) {
         // Keys apply from left to right, and a plain ids key overwrites each group. Dpi is first
         // {3f}, then {1f}; the two are not merged into {1f, 3f}.
         EXPECT_EQ(mice[0].transaction_ids.at(Group::Dpi), std::set<std::uint8_t>{0x1f});
     }},
    {"answers_every_id_by_default", "00e0", 1, 0,
     [](const std::vector<MouseConfig>& mice) {
         // An empty map means no restriction on transaction ids, not that every id is refused.
         EXPECT_TRUE(mice[0].transaction_ids.empty());
         EXPECT_TRUE(mice[0].absent_groups.empty());
         // This tests that the optional holds no value, which is different from holding an empty
         // set of LEDs.
         EXPECT_FALSE(mice[0].led_ids);
         EXPECT_FALSE(mice[0].asleep);
         EXPECT_EQ(mice[0].product, L"Simulated mouse");
     }},
    {"unknown_group", "00e0,ids.mouse=1f", 0, 1, nothing_more},
    {"unknown_absent_group", "00e0,absent=rgb", 0, 1, nothing_more},
    {"id_not_hex", "00e0,ids=1g", 0, 1, nothing_more},
    {"id_above_ff", "00e0,ids=100", 0, 1, nothing_more},
    {"led_list_with_empty_part", "00e0,leds=04//01", 0, 1, nothing_more},
    {"bad_entry_skipped_good_kept", "0084,dpi=x;007c", 1, 1,
     [](const std::vector<MouseConfig>& mice) { EXPECT_EQ(mice[0].product_id, 0x007c); }},
};

class ParseMice : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseMice, BuildsConfigsOrWarnsAndSkips) {
    const ParseCase& c = GetParam();
    std::vector<std::string> warnings;
    const auto mice = parse_mice(c.text, &warnings);
    // This has to stop the test on a mismatch, because the checks index mice without looking at
    // its size.
    ASSERT_EQ(mice.size(), c.mice);
    EXPECT_EQ(warnings.size(), c.warnings);
    c.check(mice);
}

// The row name becomes part of the test name, so it must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Entries, ParseMice, ::testing::ValuesIn(PARSE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// Environment variables and the simulated bus both outlive a test within one process, so the
// fixture clears the bus before each test and clears both afterwards. HIDSIM_BATTERY_FILE is not
// in the list below; the test that sets it removes it itself.
class Environment : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override {
        unset_environment_variable("HIDSIM_MICE");
        unset_environment_variable("HIDSIM_INIT_FAILS");
        unset_environment_variable("HIDSIM_LOG");
        unset_environment_variable("HIDSIM_DEVICE_DIR");
        reset();
        // Neither removal fails when the path doesn't exist, so tests that write no log or create
        // no folder need no special case.
        std::filesystem::remove(log_path);
        std::filesystem::remove_all(device_dir);
    }
    // The random number keeps test processes running side by side from sharing a log file.
    std::filesystem::path log_path = std::filesystem::temp_directory_path() /
                                     ("hidsim_log_" + std::to_string(std::random_device{}()) + ".txt");
    std::filesystem::path device_dir =
        std::filesystem::temp_directory_path() / ("hidsim_devices_" + std::to_string(std::random_device{}()));
};

TEST_F(Environment, ConfiguresOnceWarnsAboutBadEntriesAndLogsEachCall) {
    // One good entry and one bad: the bus should get a single mouse and stderr a single warning.
    set_environment_variable("HIDSIM_MICE", "007c,dpi=1200;bogus");
    set_environment_variable("HIDSIM_INIT_FAILS", "1");
    set_environment_variable("HIDSIM_LOG", log_path.string().c_str());
    ::testing::internal::CaptureStderr();
    configure_from_environment();
    // The second call must change nothing. Otherwise the warning would appear twice and the
    // enumeration below would list a second mouse.
    configure_from_environment();
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_NE(errors.find("bogus"), std::string::npos);
    // The forced failure affects hid_init alone: the calls below still work without it. It also
    // leaves no line in the log.
    EXPECT_EQ(hid_init(), -1);

    hid_device_info* list = hid_enumerate(0, 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->next, nullptr);
    hid_free_enumeration(list);
    hid_device* dev = hid_open_path("/dev/hidsim0");
    ASSERT_NE(dev, nullptr);
    const Buffer request = encode({0x04, 0x85, 7, {0x01}});
    // 91 is the 90-byte report plus the report id byte in front of it.
    ASSERT_EQ(hid_send_feature_report(dev, request.data(), request.size()), 91);
    Buffer reply{};
    ASSERT_EQ(hid_get_feature_report(dev, reply.data(), reply.size()), 91);
    // Arguments start at offset 9, which holds the 0x01 sent with the request, so offset 10 is the
    // high byte of the horizontal DPI.
    EXPECT_EQ(reply[10], 0x04);  // 1200 = 0x04b0
    hid_close(dev);

    std::ifstream log(log_path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(log, line);) lines.push_back(line);
    // One line each for enumerate, open, write, read and close. The test must stop here on a
    // mismatch, since the lines are indexed below.
    ASSERT_EQ(lines.size(), 5u);
    const std::regex hex_bytes("[0-9a-f]{182}");
    // The bytes are the last field of the line, so everything after the last space is the hex
    // text, two digits for each of the 91 bytes.
    const std::string written(lines[2].substr(lines[2].rfind(' ') + 1));
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(\d+ enumerate - -)"))) << lines[0];
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(R"(\d+ open /dev/hidsim0 -)"))) << lines[1];
    EXPECT_TRUE(std::regex_match(lines[2], std::regex(R"(\d+ write /dev/hidsim0 [0-9a-f]{182})")))
        << lines[2];
    // Ten bytes: report id 00, status 00, transaction id 1f, remaining packets 0000, protocol type
    // 00, data size 07, class 04, command 85 and the first argument 01. The request names no
    // transaction id, so 1f is the default.
    EXPECT_EQ(written.substr(0, 20), "00001f00000007048501");
    EXPECT_TRUE(std::regex_match(lines[3], std::regex(R"(\d+ read /dev/hidsim0 [0-9a-f]{182})"))) << lines[3];
    EXPECT_TRUE(std::regex_match(lines[4], std::regex(R"(\d+ close /dev/hidsim0 -)"))) << lines[4];
}

// Every mouse of HIDSIM_MICE re-reads the one battery file.
TEST_F(Environment, BatteryFileGoesToEveryMouse) {
    // The destructor clears the variable however the test body ends, before TearDown runs.
    struct Unset {
        ~Unset() { unset_environment_variable("HIDSIM_BATTERY_FILE"); }
    } unset;
    set_environment_variable("HIDSIM_MICE", "007c;006f");
    set_environment_variable("HIDSIM_BATTERY_FILE", "/tmp/battery");
    configure_from_environment();
    EXPECT_EQ(mouse(0).battery_file, "/tmp/battery");
    EXPECT_EQ(mouse(1).battery_file, "/tmp/battery");
}

// A device folder puts the paths of mice without their own in it and
// creates each as a file; explicit and Windows-form paths stay as they are,
// and reset() forgets the folder.
TEST_F(Environment, ADeviceFolderHoldsTheMiceFiles) {
    std::filesystem::create_directories(device_dir);
    set_environment_variable("HIDSIM_DEVICE_DIR", device_dir.string().c_str());
    set_environment_variable("HIDSIM_MICE", "007c;0084,interface=0,interface=1");
    configure_from_environment();
    const std::string dir = device_dir.string();
    EXPECT_EQ(entry_path(0, 0), dir + "/hidsim0");
    // A mouse with one interface gets just its number; with two or more, each interface adds a
    // suffix, so mouse 1 has hidsim1.0 and hidsim1.1.
    EXPECT_EQ(entry_path(1, 0), dir + "/hidsim1.0");
    EXPECT_EQ(entry_path(1, 1), dir + "/hidsim1.1");
    for (const auto& path : {entry_path(0, 0), entry_path(1, 0), entry_path(1, 1)}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
    }

    MouseConfig own_path;
    own_path.product_id = 0x007c;
    own_path.path = "/dev/own";
    // The folder is still in force for mice added later, but a path set in the config wins over
    // it.
    EXPECT_EQ(entry_path(add_mouse(own_path), 0), "/dev/own");
    MouseConfig collections;
    collections.product_id = 0x0085;
    collections.collections = {Collection{}, Collection{0xff00, 0x0001, true}};
    // Giving collections is what selects the Windows form of the path. The vendor id 1532 comes
    // from the MouseConfig default.
    EXPECT_TRUE(entry_path(add_mouse(collections), 0).starts_with(R"(\\?\hid#vid_1532&pid_0085)"));
    // One file for the first mouse and two for the second. The two mice added by hand left nothing
    // in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(device_dir), {}), 3);

    reset();
    // HIDSIM_DEVICE_DIR is still set here, so add_mouse works from the bus's own state and doesn't
    // read the variable again. Numbering also restarts at 0.
    EXPECT_EQ(entry_path(add_mouse(MouseConfig{}), 0), "/dev/hidsim0");
}

}  // namespace
}  // namespace hidsim::test

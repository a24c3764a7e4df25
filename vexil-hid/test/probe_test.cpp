// The probe of a device no record holds, against simulated devices: the
// record it proposes and every frame it sends, and that each of those
// frames is one a getter sends to catalogue mice.
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "expected_texts.hpp"
#include "hidsim/hidsim.hpp"
#include "vexil/hid.hpp"

namespace vexil {
namespace {

using hidsim::Group;

// Must stay out of the catalogue. The helper for the expected command text at the end has this id
// in its name, so both have to change together.
constexpr std::uint16_t UNKNOWN_PID = 0x00e0;

// A frame as "<transaction id> <class>:<command id> <arguments up to the
// data size>", all hex; " !" marks a byte set outside those fields.
std::string frame_text(const std::vector<std::uint8_t>& buffer) {
    // The fixed offsets below need a full report. Another length yields a text such as "12 bytes",
    // which matches no expected frame.
    if (buffer.size() != FEATURE_REPORT_SIZE) return fmt::format("{} bytes", buffer.size());
    // The size byte comes from the frame under test, so it is capped to keep the loop inside the
    // argument area.
    const std::size_t size = std::min<std::size_t>(buffer[6], REPORT_ARGS_SIZE);
    std::string args;
    for (std::size_t i = 0; i < size; ++i) args += fmt::format("{:02x}", buffer[9 + i]);
    // A firmware read under 0x1f becomes "1f 00:81 0000". The request helpers below build the same
    // layout, and getter_frames cuts off the first three characters, so a change of format affects
    // all of them.
    std::string text = fmt::format("{:02x} {:02x}:{:02x} {}", buffer[2], buffer[7], buffer[8], args);
    bool stray = buffer[0] != 0 || buffer[1] != 0 || buffer[3] != 0 || buffer[4] != 0 || buffer[5] != 0;
    // Looks for set bytes behind the declared arguments. It ends before byte 89, so what follows
    // the argument area is not judged here.
    for (std::size_t i = 9 + size; i < 89; ++i) stray = stray || buffer[i] != 0;
    return stray ? text + " !" : text;
}

std::vector<std::string> frames_sent() {
    std::vector<std::string> frames;
    for (const auto& buffer : hidsim::written_reports()) frames.push_back(frame_text(buffer));
    return frames;
}

// The requests, as the protocol defines them.
std::string zeros(std::size_t count) { return std::string(2 * count, '0'); }
// The data size is not passed: it shows as the number of hex pairs in args, so a wrong size in a
// sent frame makes the texts differ.
std::string request(std::uint8_t id, const char* command, const std::string& args) {
    return fmt::format("{:02x} {} {}", id, command, args);
}
std::string firmware(std::uint8_t id) { return request(id, "00:81", zeros(2)); }
std::string serial(std::uint8_t id) { return request(id, "00:82", zeros(22)); }
// Seven bytes of arguments, 01 and six zeros. The zeros count because the text covers the whole
// declared size.
std::string dpi(std::uint8_t id) { return request(id, "04:85", "01" + zeros(6)); }
std::string stages(std::uint8_t id) { return request(id, "04:86", "01" + zeros(37)); }
std::string polling(std::uint8_t id) { return request(id, "00:85", zeros(1)); }
std::string idle(std::uint8_t id) { return request(id, "07:83", zeros(2)); }
std::string battery_level(std::uint8_t id) { return request(id, "07:80", zeros(2)); }
// These three follow each other when the level read succeeds. Where no battery answers, the tables
// list battery_level alone for each id, since a failed level ends the attempt under that id.
std::vector<std::string> battery(std::uint8_t id) {
    return {battery_level(id), request(id, "07:84", zeros(2)), request(id, "07:81", zeros(1))};
}
std::string brightness(std::uint8_t id, std::uint8_t led) {
    return request(id, "0f:84", fmt::format("01{:02x}00", led));
}
// Brightness of every LED id the catalogue's zones use, in their order.
std::vector<std::string> every_led(std::uint8_t id) {
    std::vector<std::string> frames;
    // The order matters because frames are compared as a sequence. All five LEDs are asked under
    // one id even after one has answered; another id is tried when none of them did.
    for (const std::uint8_t led : std::initializer_list<std::uint8_t>{0x04, 0x01, 0x10, 0x11, 0x00})
        frames.push_back(brightness(id, led));
    return frames;
}

// The frames joined in order, from single frames and lists of them.
struct Frames {
    std::vector<std::string> list;
    // Not explicit, so a braced list in a ProbeCase converts to Frames. Flattening the parts makes
    // the length of list the number of expected exchanges.
    Frames(std::initializer_list<std::variant<std::string, std::vector<std::string>>> parts) {
        for (const auto& part : parts) {
            if (const auto* one = std::get_if<std::string>(&part)) {
                list.push_back(*one);
            } else {
                const auto& many = std::get<std::vector<std::string>>(part);
                list.insert(list.end(), many.begin(), many.end());
            }
        }
    }
};

constexpr Zone LOGO{"Logo", 0x04};
constexpr Zone SCROLL{"Scroll", 0x01};
constexpr Zone LEFT{"Left", 0x10};
constexpr Zone RIGHT{"Right", 0x11};
constexpr Zone MATRIX{"Matrix", 0x00};

// Has to be defined above PROBE_CASES: usual_polling copies it while that table is being
// initialised, and namespace-scope objects of one file are initialised from top to bottom.
const std::vector<std::uint16_t> USUAL_RATES{125, 500, 1000};

// The record of hidsim's default device (DPI 800, stages 400, 800 and 1600)
// with firmware and serial under these ids and no groups; `edit` adds them.
ModelRecord proposed(
    std::uint8_t firmware_id, std::uint8_t serial_id,
    const std::function<void(ModelRecord&)>& edit = [](ModelRecord&) {}) {
    ModelRecord record;
    record.name = "Simulated mouse";
    record.vendor_id = RAZER_VENDOR_ID;
    record.product_id = UNKNOWN_PID;
    record.interface = 0;
    record.firmware_transaction_id = firmware_id;
    record.serial_transaction_id = serial_id;
    edit(record);
    return record;
}

// Lower limit, upper limit, number of stages and transaction id. With stages 400, 800 and 1600 the
// upper limit is the highest stage and the count is 3.
DpiCaps default_dpi(std::uint8_t id) { return {100, 1600, 3, id}; }
// The read asks for a single byte, and whichever id answers it, the record gets the same three
// rates.
ModelRecord::Polling usual_polling(std::uint8_t id) { return {USUAL_RATES, id}; }
// DPI and stages as hidsim's default device reports them, and polling, under one id.
void dpi_and_polling(ModelRecord& r, std::uint8_t id) {
    r.dpi = default_dpi(id);
    r.polling = usual_polling(id);
}
// A brightness answer shows that an LED exists but not which effects it accepts, so Static is the
// one effect proposed. The last member leaves the quirks at their defaults.
ModelRecord::Lighting static_lighting(std::vector<Zone> zones, std::uint8_t id) {
    return {std::move(zones), {EffectKind::Static}, id, {}};
}

// One simulated device and what probing it must yield. configure changes the default mouse before
// it is plugged in, frames is the exact sequence of requests, and an empty record means that
// nothing can be proposed.
struct ProbeCase {
    const char* name;
    std::function<void(hidsim::MouseConfig&)> configure;
    Frames frames;
    std::optional<ModelRecord> record;
    // A model name or a "vendor:product" pair in hex; null leaves the option out.
    const char* like = nullptr;
    std::optional<std::uint16_t> max_dpi = std::nullopt;
};

// Overwrites the ids of all seven groups, so a case that wants one group to differ has to set it
// after this call.
void only_ids(hidsim::MouseConfig& c, std::set<std::uint8_t> ids) {
    for (const Group g : {Group::Firmware, Group::Serial, Group::Dpi, Group::Polling, Group::Idle,
                          Group::Battery, Group::Lighting})
        c.transaction_ids[g] = ids;
}

// A device with firmware, serial and DPI only, and what probing it sends.
void dpi_only(hidsim::MouseConfig& c) {
    c.absent_groups = {Group::Polling, Group::Idle, Group::Battery, Group::Lighting};
}
// Shows how far the search goes when a group is silent: polling and battery try three ids, idle
// two, and lighting asks five LEDs under each of two ids. That makes 22 frames in all. It must
// precede PROBE_CASES, which copies it.
const Frames DPI_ONLY_FRAMES{firmware(0x1f),  serial(0x1f),        dpi(0x1f),           stages(0x1f),
                             polling(0x1f),   polling(0xff),       polling(0x3f),       idle(0x1f),
                             idle(0xff),      battery_level(0x1f), battery_level(0xff), battery_level(0x3f),
                             every_led(0x1f), every_led(0x3f)};

const std::vector<ProbeCase> PROBE_CASES{
    {"wired_answering_3f_in_every_group",
     [](hidsim::MouseConfig& c) {
         only_ids(c, {0x3f});
         // Once 0x3f has answered it is tried first, followed by the group's own ids. Idle
         // therefore asks under 0x3f, 0x1f and 0xff here, but just 0x1f and 0xff when 0x1f was the
         // id that answered.
         c.absent_groups = {Group::Idle, Group::Battery};
         c.led_ids = {{0x04}};
     },
     // Firmware under 0x1f and 0xff first (the catalogue's most common);
     // then 0x3f first in every group.
     {firmware(0x1f), firmware(0xff), firmware(0x3f), serial(0x3f), dpi(0x3f), stages(0x3f), polling(0x3f),
      idle(0x3f), idle(0x1f), idle(0xff), battery_level(0x3f), battery_level(0x1f), battery_level(0xff),
      every_led(0x3f)},
     proposed(0x3f, 0x3f,
              [](ModelRecord& r) {
                  dpi_and_polling(r, 0x3f);
                  r.lighting = static_lighting({LOGO}, 0x3f);
              })},
    {"wireless_answering_1f_with_a_battery",
     [](hidsim::MouseConfig& c) {
         only_ids(c, {0x1f});
         // An empty set is not the same as leaving led_ids alone: the untouched configuration in
         // answering_every_id yields all five zones, this one yields none, and lighting is asked
         // under both ids in vain.
         c.led_ids = std::set<std::uint8_t>{};
         // Level and charging state do not reach the record, which keeps just the battery's
         // transaction id.
         c.state.battery_level = 0x80;
         c.state.charging = true;
     },
     {firmware(0x1f), serial(0x1f), dpi(0x1f), stages(0x1f), polling(0x1f), idle(0x1f), battery(0x1f),
      every_led(0x1f), every_led(0x3f)},
     proposed(0x1f, 0x1f,
              [](ModelRecord& r) {
                  dpi_and_polling(r, 0x1f);
                  r.idle = IdleCaps{60, 900, 0x1f};
                  r.battery = BatteryCaps{0x1f};
              })},
    {"answering_ff",
     [](hidsim::MouseConfig& c) {
         only_ids(c, {0xff});
         // Lighting is asked under 0xff because that id has answered before. With a device on
         // 0x1f, the fallback for lighting is 0x3f alone.
         c.led_ids = {{0x04}};
     },
     {firmware(0x1f), firmware(0xff), serial(0xff), dpi(0xff), stages(0xff), polling(0xff), idle(0xff),
      battery(0xff), every_led(0xff)},
     proposed(0xff, 0xff,
              [](ModelRecord& r) {
                  dpi_and_polling(r, 0xff);
                  r.idle = IdleCaps{60, 900, 0xff};
                  r.battery = BatteryCaps{0xff};
                  r.lighting = static_lighting({LOGO}, 0xff);
              })},
    {"lighting_under_another_id_than_dpi",
     [](hidsim::MouseConfig& c) {
         only_ids(c, {0x1f});
         // Comes after only_ids, which would otherwise set lighting back to 0x1f. All five LEDs
         // fail under 0x1f before 0x3f is tried, and the record ends up with different ids for DPI
         // and lighting.
         c.transaction_ids[Group::Lighting] = {0x3f};
         c.absent_groups = {Group::Idle, Group::Battery};
         c.led_ids = {{0x04}};
     },
     {firmware(0x1f), serial(0x1f), dpi(0x1f), stages(0x1f), polling(0x1f), idle(0x1f), idle(0xff),
      battery_level(0x1f), battery_level(0xff), battery_level(0x3f), every_led(0x1f), every_led(0x3f)},
     proposed(0x1f, 0x1f,
              [](ModelRecord& r) {
                  dpi_and_polling(r, 0x1f);
                  r.lighting = static_lighting({LOGO}, 0x3f);
              })},
    {"two_zones",
     [](hidsim::MouseConfig& c) {
         only_ids(c, {0x1f});
         c.absent_groups = {Group::Idle, Group::Battery};
         // One answering LED is enough to settle the id, so 0x3f is not asked. The zones appear in
         // request order, 0x01 before 0x11.
         c.led_ids = {{0x11, 0x01}};
     },
     {firmware(0x1f), serial(0x1f), dpi(0x1f), stages(0x1f), polling(0x1f), idle(0x1f), idle(0xff),
      battery_level(0x1f), battery_level(0xff), battery_level(0x3f), every_led(0x1f)},
     proposed(0x1f, 0x1f,
              [](ModelRecord& r) {
                  dpi_and_polling(r, 0x1f);
                  r.lighting = static_lighting({SCROLL, RIGHT}, 0x1f);
              })},
    {"answering_every_id",
     [](hidsim::MouseConfig&) {},
     {firmware(0x1f), serial(0x1f), dpi(0x1f), stages(0x1f), polling(0x1f), idle(0x1f), battery(0x1f),
      every_led(0x1f)},
     proposed(0x1f, 0x1f,
              [](ModelRecord& r) {
                  // With all ids answering, the first one tried wins in each group, which is 0x1f
                  // throughout.
                  dpi_and_polling(r, 0x1f);
                  r.idle = IdleCaps{60, 900, 0x1f};
                  r.battery = BatteryCaps{0x1f};
                  r.lighting = static_lighting({LOGO, SCROLL, LEFT, RIGHT, MATRIX}, 0x1f);
              })},
    // Busy until the transport's deadline: the firmware group ends there,
    // and no other id is tried.
    {"asleep", [](hidsim::MouseConfig& c) { c.asleep = true; }, {firmware(0x1f)}, std::nullopt},
    {"answering_nothing_but_firmware",
     [](hidsim::MouseConfig& c) {
         // No serial answer under any of its four ids leaves the record with the firmware's id for
         // the serial. The stages are requested after a DPI has been accepted, so none appear in
         // the frames.
         c.absent_groups = {Group::Serial, Group::Dpi,     Group::Polling,
                            Group::Idle,   Group::Battery, Group::Lighting};
     },
     {firmware(0x1f), serial(0x1f), serial(0xff), serial(0x3f), serial(0x08), dpi(0x1f), dpi(0xff), dpi(0x3f),
      polling(0x1f), polling(0xff), polling(0x3f), idle(0x1f), idle(0xff), battery_level(0x1f),
      battery_level(0xff), battery_level(0x3f), every_led(0x1f), every_led(0x3f)},
     proposed(0x1f, 0x1f)},
    // A DPI out of the plausible range does not count, under any id.
    {"implausible_dpi",
     [](hidsim::MouseConfig& c) {
         c.state.dpi_x = 50;
         c.absent_groups = {Group::Polling, Group::Idle, Group::Battery, Group::Lighting};
     },
     {firmware(0x1f), serial(0x1f), dpi(0x1f), dpi(0xff), dpi(0x3f), polling(0x1f), polling(0xff),
      polling(0x3f), idle(0x1f), idle(0xff), battery_level(0x1f), battery_level(0xff), battery_level(0x3f),
      every_led(0x1f), every_led(0x3f)},
     proposed(0x1f, 0x1f)},
    // --like copies limits, effects and the colour-row quirk; the groups
    // (a battery the Naga Trinity lacks, no idle) and ids are the device's.
    {"like_a_catalogue_model",
     [](hidsim::MouseConfig& c) {
         only_ids(c, {0x1f});
         c.absent_groups = {Group::Idle};
         c.led_ids = {{0x00}};
     },
     {firmware(0x1f), serial(0x1f), dpi(0x1f), stages(0x1f), polling(0x1f), idle(0x1f), idle(0xff),
      battery(0x1f), every_led(0x1f)},
     proposed(0x1f, 0x1f,
              [](ModelRecord& r) {
                  // The limit of 16000 and the single stage are the model's, replacing the 1600
                  // and 3 that the device's own stages would give. The id is still the one that
                  // answered.
                  r.dpi = DpiCaps{100, 16000, 1, 0x1f};
                  r.polling = usual_polling(0x1f);
                  r.battery = BatteryCaps{0x1f};
                  r.lighting = ModelRecord::Lighting{
                      {MATRIX}, {EffectKind::Static}, 0x1f, LightingQuirks{std::nullopt, true}};
              }),
     "razer naga trinity"},
    {"max_dpi_given", dpi_only, DPI_ONLY_FRAMES,
     proposed(0x1f, 0x1f,
              [](ModelRecord& r) {
                  // The option replaces just the upper limit; the 3 stages still come from the
                  // device.
                  r.dpi = DpiCaps{100, 26000, 3, 0x1f};
              }),
     nullptr, 26000},
    // --max-dpi wins over the limit --like copies.
    {"max_dpi_over_like", dpi_only, DPI_ONLY_FRAMES,
     proposed(0x1f, 0x1f,
              [](ModelRecord& r) {
                  // The 5 stages come from the model while the limit comes from the option.
                  r.dpi = DpiCaps{100, 20000, 5, 0x1f};
              }),
     "1532:00aa", 20000},
};

class Probe : public testing::TestWithParam<ProbeCase> {
protected:
    // The mouse has to be added before the device list is refreshed, or the probe would not find
    // it. A failed assertion here keeps the test body from running, so the body can dereference
    // api_.
    void SetUp() override {
        hidsim::reset();
        hidsim::MouseConfig config;
        config.product_id = UNKNOWN_PID;
        GetParam().configure(config);
        hidsim::add_mouse(config);
        auto created = HidContext::create();
        ASSERT_TRUE(created);
        api_.emplace(std::move(*created));
        api_->refresh_device_list();
    }
    void TearDown() override {
        // The context goes first, while the simulator it was created on still has its state.
        api_.reset();
        hidsim::reset();
    }

    // Optional because the context can be created only once the mouse is configured, and has to be
    // gone before the simulator is reset.
    std::optional<HidContext> api_;
};

TEST_P(Probe, ProposesTheRecordFromTheFramesItSent) {
    const ProbeCase& c = GetParam();
    ProbeOptions options;
    if (c.like != nullptr) {
        // A name is tried first. "razer naga trinity" is found this way, while "1532:00aa" is no
        // name and goes through parse_vid_pid.
        options.like = find_device_spec_by_name(c.like);
        if (options.like == nullptr) {
            const auto ids = parse_vid_pid(c.like);
            ASSERT_TRUE(ids);
            options.like = find_device_spec(ids->vendor_id, ids->product_id);
        }
        ASSERT_NE(options.like, nullptr) << c.like;
    }
    options.max_dpi = c.max_dpi;
    const Result<ProbeResult> result = probe_device(*api_, {RAZER_VENDOR_ID, UNKNOWN_PID}, options);
    // A mouse that answers nothing is still a success, with an empty record; the asleep case
    // relies on that.
    ASSERT_TRUE(result) << result.error().message();
    EXPECT_EQ(frames_sent(), c.frames.list);
    // An exchange counts whether or not it was answered, so the asleep case has one.
    EXPECT_EQ(result->exchanges, static_cast<int>(c.frames.list.size()));
    EXPECT_FALSE(result->cut_short);
    ASSERT_EQ(result->record.has_value(), c.record.has_value());
    if (c.record) {
        EXPECT_EQ(*result->record, *c.record);
        // Firmware is the first group asked, and a record exists only in cases where it answered,
        // so there is a front element to read.
        EXPECT_EQ(result->answers.front().group, ProbeGroup::Firmware);
        EXPECT_EQ(result->answers.front().value, "1.2");
    }
    // The probe must have closed its handle by the time it returns, even though the result is
    // still alive here.
    EXPECT_EQ(hidsim::handles_open(), 0);
}

INSTANTIATE_TEST_SUITE_P(Devices, Probe, testing::ValuesIn(PROBE_CASES),
                         [](const testing::TestParamInfo<ProbeCase>& info) {
                             return std::string{info.param.name};
                         });

// Every frame a getter of the library sends to some catalogue mouse, by
// class, command id, data size and arguments (the transaction id aside).
std::set<std::string> getter_frames(const HidContext& api) {
    std::set<std::string> frames;
    for (const DeviceSpec& spec : DEVICE_CATALOGUE) {
        // The one simulated mouse plays each model in turn: the spec decides which requests are
        // built, and the device behind them stays the same.
        Result<Transport> transport = Transport::open(api, RAZER_VENDOR_ID, UNKNOWN_PID, 0);
        if (!transport) {
            // The ASSERT macros return void and cannot be used in this function, hence a recorded
            // failure and an early return.
            ADD_FAILURE() << transport.error().message();
            return frames;
        }
        Device device(spec, std::move(*transport));
        // Leaves just this model's requests for frames_sent below. The results are ignored, as a
        // getter whose group the model lacks sends nothing and adds nothing.
        hidsim::clear_traffic();
        (void)get_firmware_version(device);
        (void)get_serial(device);
        (void)get_dpi(device);
        (void)get_dpi_stages(device);
        (void)get_polling_rate(device);
        (void)get_idle_time(device);
        (void)get_battery(device);
        if (spec.lighting) {
            for (const Zone& zone : spec.lighting->zones) (void)get_brightness(device, zone);
        }
        // Cuts the two digits of the transaction id and the space: "1f 00:81 0000" is stored as
        // "00:81 0000".
        for (const std::string& frame : frames_sent()) frames.insert(frame.substr(3));
    }
    return frames;
}

class ProbeFrames : public testing::Test {
protected:
    void SetUp() override { hidsim::reset(); }
    void TearDown() override { hidsim::reset(); }
};

TEST_F(ProbeFrames, EveryFrameIsOneAGetterSends) {
    // The default mouse answers all groups. If the battery level failed, get_battery would stop
    // there and the charging and threshold requests would be missing from the allowed set.
    hidsim::MouseConfig answering;
    answering.product_id = UNKNOWN_PID;
    hidsim::add_mouse(answering);
    std::set<std::string> allowed;
    {
        // The inner block ends the life of this context before the loop below resets the
        // simulator.
        auto api = HidContext::create();
        ASSERT_TRUE(api);
        api->refresh_device_list();
        allowed = getter_frames(*api);
    }
    ASSERT_FALSE(allowed.empty());
    for (const ProbeCase& c : PROBE_CASES) {
        // Its one frame, firmware under 0x1f, also opens the other cases, so no frame goes
        // unchecked. The string_view makes this a comparison of text, not of pointers.
        if (std::string_view{c.name} == "asleep") continue;
        hidsim::reset();
        hidsim::MouseConfig config;
        config.product_id = UNKNOWN_PID;
        c.configure(config);
        hidsim::add_mouse(config);
        auto api = HidContext::create();
        ASSERT_TRUE(api);
        api->refresh_device_list();
        // The options are left out because they shape the record and not the requests: the two
        // cases with a maximum DPI expect the same frames.
        ASSERT_TRUE(probe_device(*api, {RAZER_VENDOR_ID, UNKNOWN_PID}));
        const std::vector<std::string> sent = frames_sent();
        // Without this, a probe that sent nothing would pass the loop below unnoticed.
        ASSERT_FALSE(sent.empty()) << c.name;
        for (const std::string& frame : sent) {
            EXPECT_TRUE(allowed.contains(frame.substr(3))) << c.name << ": " << frame;
        }
    }
}

// Interface 0 first, then the device's other interfaces in the order
// listed; each one that does not answer costs one read to the deadline.
TEST_F(ProbeFrames, TriesInterfaceZeroFirstThenTheOthers) {
    hidsim::MouseConfig asleep;
    asleep.product_id = UNKNOWN_PID;
    // Interface 0 is listed second, so plain list order would give 2, 0, 1 instead of the expected
    // 0, 2, 1. Being asleep makes each interface fail, which forces the probe to visit all three.
    asleep.interfaces = {2, 0, 1};
    asleep.asleep = true;
    hidsim::add_mouse(asleep);
    auto api = HidContext::create();
    ASSERT_TRUE(api);
    api->refresh_device_list();
    const Result<ProbeResult> result = probe_device(*api, {RAZER_VENDOR_ID, UNKNOWN_PID});
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->record);
    std::vector<std::string> paths;
    for (const hidsim::Traffic& entry : hidsim::traffic()) {
        // The traffic holds other entries too; counting the writes leaves one path per request.
        if (entry.kind == hidsim::Traffic::Kind::Write) paths.push_back(entry.path);
    }
    EXPECT_EQ(paths, (std::vector<std::string>{"/dev/hidsim0.0", "/dev/hidsim0.2", "/dev/hidsim0.1"}));
    EXPECT_EQ(result->exchanges, 3);
}

// No mouse is added, so the list is empty. This is an error, unlike a listed mouse that stays
// silent, which gives a result without a record.
TEST_F(ProbeFrames, AnIdNotListedIsNotFound) {
    auto api = HidContext::create();
    ASSERT_TRUE(api);
    api->refresh_device_list();
    const Result<ProbeResult> result = probe_device(*api, {RAZER_VENDOR_ID, UNKNOWN_PID});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), DeviceError::not_found(RAZER_VENDOR_ID, UNKNOWN_PID));
}

TEST_F(ProbeFrames, AnInterfaceZeroThatCannotBeOpenedIsTheError) {
    hidsim::MouseConfig refusing;
    refusing.product_id = UNKNOWN_PID;
    // The fault is given as text, and the library has to turn it into the PermissionDenied kind.
    // An interface that opens but stays silent lets the probe move on, while this failure is
    // returned to the caller.
    refusing.faults.open_error = "Permission denied";
    hidsim::add_mouse(refusing);
    auto api = HidContext::create();
    ASSERT_TRUE(api);
    api->refresh_device_list();
    const Result<ProbeResult> result = probe_device(*api, {RAZER_VENDOR_ID, UNKNOWN_PID});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind(), ErrorKind::PermissionDenied);
    EXPECT_TRUE(hidsim::written_reports().empty());
}

TEST(AddModelCommand, IsThePlatformsText) {
    EXPECT_EQ(add_model_command(RAZER_VENDOR_ID, UNKNOWN_PID), test::expected_add_command_00e0());
}

}  // namespace
}  // namespace vexil

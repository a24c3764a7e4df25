// Arbitrary device replies into every getter.
//
// The input picks one getter and then, for each request that getter sends,
// shapes the simulated mouse's reply: argument bytes, the byte count of the
// read, the status, echoed header fields, or a failing write or read. A last
// byte makes the mouse a receiver whose first reads after each write get a
// busy or a stale reply, so the transport's re-reads run too. Every getter
// must end as a value or a DeviceError, and a value must respect what the
// getter promises (percentages up to 100, known polling rates, at most
// eleven stages, a serial that is valid UTF-8); no request is sent twice.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "hidsim/hidsim.hpp"
#include "vexil/hid.hpp"

namespace {

// Reads the fuzzer input front to back; past the end every byte is 0.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }

    std::vector<std::uint8_t> bytes(std::size_t count) {
        std::vector<std::uint8_t> out;
        out.reserve(count);
        for (std::size_t i = 0; i < count; ++i) out.push_back(byte());
        return out;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

[[noreturn]] void fail(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "reply_fuzz: %s %s\n", what, detail.c_str());
    std::abort();
}

void check(bool condition, const char* what) {
    if (!condition) fail(what);
}

constexpr std::uint16_t PRODUCT_ID = 0x7710;
constexpr std::uint16_t RATES[] = {125, 500, 1000};
constexpr vexil::Zone ZONES[] = {{"Logo", 0x04}};
constexpr vexil::EffectKind EFFECTS[] = {vexil::EffectKind::Static};

// A record with every capability group, so every getter reaches the mouse.
constexpr vexil::DeviceSpec FULL_RECORD{
    .name = "Fuzz mouse",
    .vendor_id = vexil::RAZER_VENDOR_ID,
    .product_id = PRODUCT_ID,
    .interface = 0,
    .dpi = vexil::DpiCaps{.min_dpi = 100, .max_dpi = 30000, .max_stages = 5, .transaction_id = 0x1f},
    .idle = vexil::IdleCaps{.min_seconds = 60, .max_seconds = 900, .transaction_id = 0x1f},
    .polling = vexil::PollingCaps{.rates_hz = RATES, .transaction_id = 0x1f},
    .lighting = vexil::LightingCaps{.zones = ZONES, .effects = EFFECTS, .transaction_id = 0x1f},
    .battery = vexil::BatteryCaps{.transaction_id = 0x1f},
    .firmware_transaction_id = 0x1f,
    .serial_transaction_id = 0x1f,
};

// hidapi-style failure texts: two that classify, two that stay Hid.
constexpr const char* FAILURE_TEXTS[] = {"No such device", "Permission denied", "Input/output error",
                                         "Broken pipe"};

// One reply's shape. A flag byte says which overrides follow.
hidsim::Faults read_reply_shape(Input& in) {
    hidsim::Faults faults;
    const std::uint8_t flags = in.byte();
    if (flags & 0x01) faults.status = in.byte();
    if (flags & 0x02) faults.read_length = static_cast<std::int8_t>(in.byte());
    if (flags & 0x04) faults.reply_class = in.byte();
    if (flags & 0x08) faults.reply_id = in.byte();
    if (flags & 0x10) faults.reply_remaining = static_cast<std::uint16_t>(in.byte() << 8 | in.byte());
    if (flags & 0x20) faults.reply_data_size = in.byte();
    if (flags & 0x40) {
        const std::uint8_t pick = in.byte();
        std::string text = FAILURE_TEXTS[(pick >> 1) % std::size(FAILURE_TEXTS)];
        (pick & 1 ? faults.write_error : faults.read_error) = std::move(text);
    }
    if (flags & 0x80) faults.reply_args = in.bytes(in.byte() % (vexil::REPORT_ARGS_SIZE + 1));
    return faults;
}

// How late the receiver answers: the low three bits count the late reads
// after each write, bit 3 makes them stale rather than busy. Counted in
// reads, not time, so an input always replays the same.
hidsim::Receiver read_receiver(Input& in) {
    const std::uint8_t bits = in.byte();
    hidsim::Receiver receiver;
    receiver.late_reads = bits & 0x07;
    receiver.late = (bits & 0x08) != 0 ? hidsim::Receiver::Late::Stale : hidsim::Receiver::Late::Busy;
    return receiver;
}

// The most reads one exchange makes: the first, then re-reads until 500 ms
// after the write (35 fit) or, in the build without waits, as many.
constexpr std::size_t MAX_READS_PER_EXCHANGE = 36;

// Each request is written once at most, and re-read a bounded number of times.
void check_traffic(std::size_t requests) {
    std::size_t writes = 0;
    std::size_t reads = 0;
    for (const hidsim::Traffic& t : hidsim::traffic()) {
        writes += t.kind == hidsim::Traffic::Kind::Write ? 1 : 0;
        reads += t.kind == hidsim::Traffic::Kind::Read ? 1 : 0;
    }
    check(writes <= requests, "a request was sent again");
    check(reads <= writes * MAX_READS_PER_EXCHANGE, "too many reads");
}

// Strict UTF-8 check by code point arithmetic: no overlong forms, no
// surrogates, nothing above U+10FFFF, no stray or missing continuations.
bool is_valid_utf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        std::uint32_t cp = 0;
        if (lead < 0x80) {
            length = 1;
            cp = lead;
        } else if ((lead & 0xe0) == 0xc0) {
            length = 2;
            cp = lead & 0x1f;
        } else if ((lead & 0xf0) == 0xe0) {
            length = 3;
            cp = lead & 0x0f;
        } else if ((lead & 0xf8) == 0xf0) {
            length = 4;
            cp = lead & 0x07;
        } else {
            return false;
        }
        if (i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xc0) != 0x80) return false;
            cp = cp << 6 | (next & 0x3f);
        }
        constexpr std::uint32_t SHORTEST[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < SHORTEST[length] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
        i += length;
    }
    return true;
}

// Errors a getter may return on a capable device: whatever the exchange
// produces, plus the one decoding failure of the polling rate.
void check_error(const vexil::DeviceError& error, bool polling) {
    check(!error.message().empty(), "empty error message");
    switch (error.kind()) {
        case vexil::ErrorKind::NotFound:
        case vexil::ErrorKind::UnsupportedDevice:
            fail("getter returned an open-time error", error.message());
        case vexil::ErrorKind::InvalidArgument:
            if (!polling || error.reason() != vexil::reason::UNKNOWN_POLLING_CODE) {
                fail("unexpected invalid argument", error.message());
            }
            break;
        case vexil::ErrorKind::ShortRead:
            check(error.expected() == 90 && error.got() != 90 && error.got() != 91,
                  "short read of a full report");
            break;
        default:
            break;
    }
}

template <typename T, typename Check>
void finish(const vexil::Result<T>& result, bool polling, Check check_value) {
    if (result) {
        check_value(*result);
    } else {
        check_error(result.error(), polling);
    }
}

using hidsim::command_key;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in(data, size);
    hidsim::reset();
    hidsim::MouseConfig config;
    config.product_id = PRODUCT_ID;
    const hidsim::MouseHandle handle = hidsim::add_mouse(std::move(config));
    auto context = vexil::HidContext::create();
    check(context.has_value(), "hid context");
    context->refresh_device_list();
    auto transport = vexil::Transport::open(*context, vexil::RAZER_VENDOR_ID, PRODUCT_ID, 0);
    check(transport.has_value(), "open");
    vexil::Device device(FULL_RECORD, std::move(*transport));

    hidsim::clear_traffic();

    // Shapes the reply to each request of the chosen getter, in order, then
    // how late the receiver gives it.
    std::size_t requests = 0;
    auto shape = [&](std::initializer_list<std::uint16_t> keys) {
        for (std::uint16_t key : keys) hidsim::mouse(handle).command_faults[key] = read_reply_shape(in);
        hidsim::mouse(handle).receiver = read_receiver(in);
        requests = keys.size();
    };
    auto any = [](const auto&) {};

    switch (in.byte() % 8) {
        case 0:
            shape({command_key(0x04, 0x85)});
            finish(vexil::get_dpi(device), false, any);
            break;
        case 1:
            shape({command_key(0x04, 0x86)});
            finish(vexil::get_dpi_stages(device), false, [](const vexil::DpiStages& s) {
                check(s.stages.size() <= 11, "more than eleven stages");
            });
            break;
        case 2:
            shape({command_key(0x00, 0x85)});
            finish(vexil::get_polling_rate(device), true, [](std::uint16_t hz) {
                check(hz == 125 || hz == 500 || hz == 1000, "unknown polling rate returned");
            });
            break;
        case 3:
            shape({command_key(0x0f, 0x84)});
            finish(vexil::get_brightness(device, ZONES[0]), false, any);
            break;
        case 4:
            shape({command_key(0x07, 0x80), command_key(0x07, 0x84), command_key(0x07, 0x81)});
            finish(vexil::get_battery(device), false, [](const vexil::BatteryStatus& b) {
                check(b.level_percent <= 100 && b.low_threshold_percent <= 100, "percent above 100");
            });
            break;
        case 5:
            shape({command_key(0x07, 0x83)});
            finish(vexil::get_idle_time(device), false, any);
            break;
        case 6:
            shape({command_key(0x00, 0x81)});
            finish(vexil::get_firmware_version(device), false, any);
            break;
        default:
            shape({command_key(0x00, 0x82)});
            finish(vexil::get_serial(device), false, [](const std::string& serial) {
                // 22 bytes at most, each becoming at most three (U+FFFD).
                check(serial.size() <= 66, "serial too long");
                check(serial.find('\0') == std::string::npos, "serial holds a zero");
                check(is_valid_utf8(serial), "serial is not valid UTF-8");
            });
            break;
    }
    check_traffic(requests);
    return 0;
}

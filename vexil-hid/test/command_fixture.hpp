// Shared set-up for the command tests: one simulated mouse on a fresh bus,
// opened as a catalogued model or as a hand-made record, and helpers to
// write down the exact 91-byte reports the mouse should receive.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "hidsim/hidsim.hpp"
#include "vexil/hid.hpp"

namespace vexil_test {

using Bytes = std::vector<std::uint8_t>;

// One feature report as the mouse must receive it: report id 0, status 0,
// the transaction id, remaining packets 0, protocol 0, data size, class,
// id, the leading argument bytes (the rest zero), the checksum (written
// down by hand in every table) and the reserved byte 0.
inline Bytes frame(std::uint8_t transaction_id, std::uint8_t data_size, std::uint8_t command_class,
                   std::uint8_t command_id, std::initializer_list<std::uint8_t> args, std::uint8_t checksum) {
    Bytes bytes(vexil::FEATURE_REPORT_SIZE, 0);
    bytes[2] = transaction_id;
    bytes[6] = data_size;
    bytes[7] = command_class;
    bytes[8] = command_id;
    std::size_t offset = 9;
    for (std::uint8_t arg : args) bytes[offset++] = arg;
    bytes[89] = checksum;
    return bytes;
}

// "ok" or the error's message, so a failed expectation says what happened.
template <typename T>
std::string outcome(const vexil::Result<T>& result) {
    return result ? "ok" : result.error().message();
}

// An operation under test, reduced to its outcome.
using Operation = std::function<std::string(vexil::Device&)>;

// Ways an exchange can fail, each with the error the operation must return
// unchanged.
struct ExchangeFault {
    const char* name;
    hidsim::Faults faults;
    vexil::DeviceError expected;
};

inline std::vector<ExchangeFault> exchange_faults() {
    auto with = [](auto set) {
        hidsim::Faults faults;
        set(faults);
        return faults;
    };
    using vexil::DeviceError;
    return {
        {"Status03", with([](auto& f) { f.status = 0x03; }), DeviceError::command_failed()},
        {"Status04", with([](auto& f) { f.status = 0x04; }), DeviceError::command_timeout()},
        {"Status05", with([](auto& f) { f.status = 0x05; }), DeviceError::not_supported()},
        {"Status09", with([](auto& f) { f.status = 0x09; }), DeviceError::unknown_status(0x09)},
        {"WriteVanished", with([](auto& f) { f.write_error = "No such device"; }),
         DeviceError::disconnected()},
        {"ReadRefused", with([](auto& f) { f.read_error = "Permission denied"; }),
         DeviceError::permission_denied()},
        {"Read64Bytes", with([](auto& f) { f.read_length = 64; }), DeviceError::short_read(64, 90)},
        {"OtherCommandId", with([](auto& f) { f.reply_id = 0x7e; }), DeviceError::response_mismatch()},
    };
}

class CommandTest : public ::testing::Test {
protected:
    void SetUp() override { hidsim::reset(); }
    void TearDown() override { hidsim::reset(); }

    // Plugs in a mouse with this product id and opens it through the
    // catalogue; the traffic of the open is cleared.
    vexil::Device open_catalogued(std::uint16_t product_id) {
        plug(product_id);
        auto device = vexil::open_device_by_id(*context_, vexil::RAZER_VENDOR_ID, product_id);
        if (!device) throw std::runtime_error("open failed: " + device.error().message());
        hidsim::clear_traffic();
        return std::move(*device);
    }

    // Plugs in a mouse and opens it as the given record, for record shapes
    // the catalogue does not have.
    vexil::Device open_as(const vexil::DeviceSpec& spec) {
        plug(spec.product_id);
        auto transport = vexil::Transport::open(*context_, spec.vendor_id, spec.product_id, spec.interface);
        if (!transport) throw std::runtime_error("open failed: " + transport.error().message());
        hidsim::clear_traffic();
        return vexil::Device(spec, std::move(*transport));
    }

    hidsim::MouseConfig& mouse() { return hidsim::mouse(handle_); }

    // Makes the mouse answer this command with these argument bytes.
    void reply_with(std::uint8_t command_class, std::uint8_t command_id, Bytes args) {
        mouse().command_faults[hidsim::command_key(command_class, command_id)].reply_args = std::move(args);
    }

    static std::vector<Bytes> written() { return hidsim::written_reports(); }

    // Writes the mouse was asked for, including ones that failed.
    static std::size_t write_attempts() {
        return static_cast<std::size_t>(
            std::ranges::count(hidsim::traffic(), hidsim::Traffic::Kind::Write, &hidsim::Traffic::kind));
    }

private:
    void plug(std::uint16_t product_id) {
        hidsim::MouseConfig config;
        config.product_id = product_id;
        handle_ = hidsim::add_mouse(std::move(config));
        if (!context_) {
            auto context = vexil::HidContext::create();
            if (!context) throw std::runtime_error("hid context: " + context.error().message());
            context_.emplace(std::move(*context));
        }
        context_->refresh_device_list();
    }

    hidsim::MouseHandle handle_ = -1;
    std::optional<vexil::HidContext> context_;
};

// Case types shared by the three command test files.

// An operation and the reports it must send, in order. The mouse is the
// catalogued product id, or the hand-made record when one is given.
struct RequestCase {
    const char* name;
    std::uint16_t product_id;
    Operation operation;
    std::vector<Bytes> expected;
    const vexil::DeviceSpec* spec = nullptr;
};

// An operation refused before any I/O.
struct RefusalCase {
    const char* name;
    std::uint16_t product_id;
    Operation operation;
    vexil::DeviceError expected;
};

// An operation on a capable mouse, for the exchange-fault table.
struct NamedOperation {
    const char* name;
    std::uint16_t product_id;
    Operation operation;
};

// Parameters print as their names in gtest's messages.
inline void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.name; }
inline void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }
inline void PrintTo(const NamedOperation& c, std::ostream* os) { *os << c.name; }
inline void PrintTo(const ExchangeFault& c, std::ostream* os) { *os << c.name; }

template <typename Case>
std::string case_name(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

inline std::string fault_case_name(
    const ::testing::TestParamInfo<std::tuple<NamedOperation, ExchangeFault>>& info) {
    return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

// The three table kinds. Each test file derives a suite from one of them,
// adds a one-line TEST_P calling check() and instantiates it with its own
// operations.

// Every report the operation sends, byte for byte, in order.
class RequestBytes : public CommandTest, public ::testing::WithParamInterface<RequestCase> {
protected:
    void check() {
        const RequestCase& c = GetParam();
        auto device = c.spec != nullptr ? open_as(*c.spec) : open_catalogued(c.product_id);
        EXPECT_EQ(c.operation(device), "ok");
        EXPECT_EQ(written(), c.expected);
    }
};

// The operation fails with the expected error and the mouse saw no write.
class RefusedBeforeIo : public CommandTest, public ::testing::WithParamInterface<RefusalCase> {
protected:
    void check() {
        const RefusalCase& c = GetParam();
        auto device = open_catalogued(c.product_id);
        EXPECT_EQ(c.operation(device), c.expected.message());
        EXPECT_EQ(write_attempts(), 0U);
    }
};

// A failing first exchange ends the operation with that error, unchanged,
// after exactly one write: nothing is retried.
class ExchangeErrors : public CommandTest,
                       public ::testing::WithParamInterface<std::tuple<NamedOperation, ExchangeFault>> {
protected:
    void check() {
        const auto& [op, fault] = GetParam();
        auto device = open_catalogued(op.product_id);
        mouse().faults = fault.faults;
        EXPECT_EQ(op.operation(device), fault.expected.message());
        EXPECT_EQ(write_attempts(), 1U);
    }
};

}  // namespace vexil_test

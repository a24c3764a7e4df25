// A bus with one open simulated mouse, and helpers to talk to it through
// hidapi as a caller would.
#pragma once

#include <gtest/gtest.h>
#include <hidapi.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "hidsim/hidsim.hpp"

namespace hidsim::test {

using Buffer = std::array<std::uint8_t, 91>;

struct Request {
    Request(std::uint8_t command_class, std::uint8_t command_id, std::uint8_t data_size,
            std::vector<std::uint8_t> args = {}, std::uint8_t transaction_id = 0x1f)
        : command_class(command_class),
          command_id(command_id),
          data_size(data_size),
          args(std::move(args)),
          transaction_id(transaction_id) {}
    std::uint8_t command_class;
    std::uint8_t command_id;
    std::uint8_t data_size;
    std::vector<std::uint8_t> args;
    std::uint8_t transaction_id;
};

// A mouse configuration changed by `edit` (g++ 12 warns on designated
// initialisers that leave members out).
template <typename Edit>
MouseConfig config(std::uint16_t product_id, Edit edit) {
    MouseConfig result;
    result.product_id = product_id;
    edit(result);
    return result;
}
inline MouseConfig config(std::uint16_t product_id) {
    return config(product_id, [](MouseConfig&) {});
}

template <typename Edit>
Faults faults(Edit edit) {
    Faults result;
    edit(result);
    return result;
}

// The 91-byte feature report for a request: report id 0, then the report.
inline Buffer encode(const Request& request) {
    Buffer buffer{};
    buffer[2] = request.transaction_id;
    buffer[6] = request.data_size;
    buffer[7] = request.command_class;
    buffer[8] = request.command_id;
    for (std::size_t i = 0; i < request.args.size(); ++i) buffer[9 + i] = request.args[i];
    for (std::size_t i = 3; i < 89; ++i) buffer[89] ^= buffer[i];
    return buffer;
}

inline std::string narrow(const wchar_t* text) {
    std::string result;
    for (; *text != L'\0'; ++text) result += static_cast<char>(*text);
    return result;
}

// Test cases print as their name.
template <typename Case>
requires requires(const Case& c) { c.name; }
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class OpenMouse : public ::testing::Test {
protected:
    void SetUp() override {
        reset();
        handle = add_mouse(config(0x007c));
        dev = hid_open_path("/dev/hidsim0");
        ASSERT_NE(dev, nullptr);
    }
    void TearDown() override { hid_close(dev); }

    int send(const Request& request) {
        const Buffer buffer = encode(request);
        return hid_send_feature_report(dev, buffer.data(), buffer.size());
    }

    // Reads the reply into `reply`; returns hidapi's count.
    int read() {
        reply = Buffer{};
        return hid_get_feature_report(dev, reply.data(), reply.size());
    }

    // One exchange that must succeed; the reply is left in `reply`.
    void exchange(const Request& request) {
        ASSERT_EQ(send(request), 91) << narrow(hid_error(dev));
        ASSERT_EQ(read(), 91) << narrow(hid_error(dev));
    }

    std::string error() const { return narrow(hid_error(dev)); }
    MouseState& state() { return mouse(handle).state; }

    MouseHandle handle = -1;
    hid_device* dev = nullptr;
    Buffer reply{};
};

}  // namespace hidsim::test

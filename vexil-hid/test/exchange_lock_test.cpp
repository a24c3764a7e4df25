// The lock around each exchange: another holder makes an exchange fail
// after the timeout without writing, every exchange releases it however it
// ends, a holder that goes away frees it, and one unit's entries share it.
#include "exchange_lock.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "hidsim/hidsim.hpp"
#include "vexil/hid.hpp"

namespace vexil {
namespace {

constexpr std::uint16_t LOCKED_PID = 0x00a3;

Report battery_level_request() {
    Report r;
    r.transaction_id = 0x1f;
    r.data_size = 2;
    r.command_class = 0x07;
    r.command_id = 0x80;
    return r;
}

// A simulated mouse whose device file sits in a folder of the test's own,
// so the transport has a node to lock.
class ExchangeLockTest : public testing::Test {
protected:
    void SetUp() override {
        hidsim::reset();
        std::filesystem::create_directories(dir_);
        hidsim::set_device_dir(dir_.string());
    }
    void TearDown() override {
        hidsim::reset();
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    Transport open(const hidsim::MouseConfig& config, std::size_t collection = 0) {
        const auto mouse = hidsim::add_mouse(config);
        HidDeviceEntry entry;
        entry.vendor_id = config.vendor_id;
        entry.product_id = config.product_id;
        entry.path = hidsim::entry_path(mouse, config.interfaces.front(), collection);
        auto transport = Transport::open_entry(entry);
        EXPECT_TRUE(transport.has_value());
        return std::move(*transport);
    }
    Transport open_wired() {
        hidsim::MouseConfig config;
        config.product_id = LOCKED_PID;
        return open(config);
    }

private:
    std::filesystem::path dir_ =
        std::filesystem::temp_directory_path() / ("vexil_lock_" + std::to_string(std::random_device{}()));
};

// Another program's hold on the lock of a path's unit, taken on a thread of
// its own: a Windows mutex belongs to a thread, which may take it again.
class OtherHolder {
public:
    enum class Leaving { Release, Abandon };

    explicit OtherHolder(std::string path, Leaving leaving = Leaving::Release)
        : thread_([this, path = std::move(path), leaving] {
              auto lock = open_exchange_lock(unit_path(path));
              const bool held = lock != nullptr && acquire(*lock).has_value();
              held_.set_value(held);
              if (!held) return;
              go_.get_future().wait();
              // Abandoning: the descriptor is closed, or the owner thread
              // ends, with the lock still taken.
              if (leaving == Leaving::Release) release(*lock);
          }) {}
    OtherHolder(const OtherHolder&) = delete;
    OtherHolder& operator=(const OtherHolder&) = delete;
    ~OtherHolder() { leave(); }

    // Whether it got the lock (within the timeout).
    bool held() { return held_future_.get(); }
    void leave() {
        if (!thread_.joinable()) return;
        if (!left_) go_.set_value();
        left_ = true;
        thread_.join();
    }

private:
    std::promise<bool> held_;
    std::future<bool> held_future_ = held_.get_future();
    std::promise<void> go_;
    bool left_ = false;
    std::thread thread_;
};

TEST_F(ExchangeLockTest, AHeldLockFailsTheExchangeWithoutWritingThenFreesIt) {
    auto transport = open_wired();
    OtherHolder other(transport.path());
    ASSERT_TRUE(other.held());

    const auto blocked = transport.transact(battery_level_request());
    ASSERT_FALSE(blocked.has_value());
    EXPECT_EQ(blocked.error().kind(), ErrorKind::Hid);
    EXPECT_EQ(blocked.error().message(), "HID I/O error: another program kept the mouse busy for over 1 s");
    EXPECT_TRUE(hidsim::written_reports().empty());

    other.leave();
    EXPECT_TRUE(transport.transact(battery_level_request()).has_value());
}

struct EndCase {
    const char* name;
    void (*fault)(hidsim::Faults&);
};

const EndCase END_CASES[] = {
    {"Success", [](hidsim::Faults&) {}},
    {"CommandFailed", [](hidsim::Faults& f) { f.status = 0x03; }},
    {"WriteFails", [](hidsim::Faults& f) { f.write_error = "No such device"; }},
    {"ReadFails", [](hidsim::Faults& f) { f.read_error = "No such device"; }},
    {"ShortRead", [](hidsim::Faults& f) { f.read_length = 64; }},
};

class ExchangeEnds : public ExchangeLockTest, public testing::WithParamInterface<EndCase> {};

// The lock is free again after the exchange, whatever its outcome: another
// holder gets it at once instead of after the timeout.
TEST_P(ExchangeEnds, ReleaseTheLock) {
    hidsim::MouseConfig config;
    config.product_id = LOCKED_PID;
    GetParam().fault(config.faults);
    auto transport = open(config);
    (void)transport.transact(battery_level_request());
    OtherHolder other(transport.path());
    EXPECT_TRUE(other.held());
}

INSTANTIATE_TEST_SUITE_P(Table, ExchangeEnds, testing::ValuesIn(END_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// A holder that goes away holding the lock (its descriptor closed, or its
// thread ended: a mutex left abandoned) does not block the next exchange.
TEST_F(ExchangeLockTest, AHolderThatGoesAwayFreesTheLock) {
    auto transport = open_wired();
    OtherHolder other(transport.path(), OtherHolder::Leaving::Abandon);
    ASSERT_TRUE(other.held());
    other.leave();
    EXPECT_TRUE(transport.transact(battery_level_request()).has_value());
}

// Where a mouse is listed once per collection, the lock is the unit's: held
// through one collection's path, it blocks an exchange through another's.
TEST_F(ExchangeLockTest, TheCollectionsOfOneUnitShareTheLock) {
    hidsim::MouseConfig config;
    config.product_id = LOCKED_PID;
    config.collections = {hidsim::Collection{}, hidsim::Collection{0xff00, 0x0001, true}};
    auto transport = open(config, 0);
    if (open_exchange_lock(unit_path(transport.path())) == nullptr) {
        GTEST_SKIP() << "paths of Windows' form are not files to lock on this platform";
    }
    OtherHolder other(hidsim::entry_path(0, 0, 1));
    ASSERT_TRUE(other.held());
    EXPECT_FALSE(transport.transact(battery_level_request()).has_value());
}

// Without a node to lock (a path that is not a file), exchanges still work.
TEST_F(ExchangeLockTest, APathThatCannotBeLockedStillExchanges) {
    hidsim::MouseConfig config;
    config.product_id = LOCKED_PID;
    config.path = (std::filesystem::temp_directory_path() / "vexil_lock_no_such_node").string();
    auto transport = open(config);
    EXPECT_TRUE(transport.transact(battery_level_request()).has_value());
}

}  // namespace
}  // namespace vexil

// The lock that keeps exchanges with one mouse apart across processes and
// users, one implementation per platform.
#pragma once

#include <chrono>
#include <memory>
#include <string_view>
#include <utility>

#include "vexil/hid.hpp"

namespace vexil {

// How long an exchange waits for another program's exchange to end. An
// exchange lasts 1 to 500 ms, so a longer wait means the other program is
// stuck or hammering the mouse, and the caller should hear about it.
inline constexpr std::chrono::seconds EXCHANGE_LOCK_TIMEOUT{1};

// ExchangeLock, one unit's lock, is defined by each platform's file: a
// descriptor of the device node (flock) on POSIX, a named mutex on Windows.
using ExchangeLockPtr = std::unique_ptr<ExchangeLock, ExchangeLockCloser>;

// The lock of the unit `unit` (see unit_path) names. Null when the platform
// cannot lock it (no node to open, no mutex to create): the transport then
// works without a lock, and this says why once at debug level.
[[nodiscard]] ExchangeLockPtr open_exchange_lock(std::string_view unit);

// Takes the lock, waiting up to EXCHANGE_LOCK_TIMEOUT; a DeviceError of
// kind Hid after that. A lock left by a process that died is taken over.
[[nodiscard]] Result<void> acquire(ExchangeLock& lock);
void release(ExchangeLock& lock) noexcept;

// The error of a lock not obtained in time.
[[nodiscard]] inline DeviceError lock_timeout_error() {
    return DeviceError::hid("another program kept the mouse busy for over 1 s");
}

// Holds a lock from a successful acquire to the end of its scope; holds
// nothing for a null lock.
class [[nodiscard]] HeldExchangeLock {
public:
    // Takes `lock` when there is one.
    [[nodiscard]] static Result<HeldExchangeLock> take(ExchangeLock* lock) {
        if (lock != nullptr) {
            if (auto taken = acquire(*lock); !taken) return std::unexpected(taken.error());
        }
        return HeldExchangeLock(lock);
    }
    HeldExchangeLock(HeldExchangeLock&& other) noexcept : lock_(std::exchange(other.lock_, nullptr)) {}
    HeldExchangeLock(const HeldExchangeLock&) = delete;
    HeldExchangeLock& operator=(const HeldExchangeLock&) = delete;
    HeldExchangeLock& operator=(HeldExchangeLock&&) = delete;
    ~HeldExchangeLock() {
        if (lock_ != nullptr) release(*lock_);
    }

private:
    explicit HeldExchangeLock(ExchangeLock* lock) noexcept : lock_(lock) {}
    ExchangeLock* lock_;
};

}  // namespace vexil

// The exchange lock on Windows: a named mutex derived from the unit's path.
// Windows lists each top-level collection as an entry of its own, so the
// name comes from the unit (the path without its collection part), and the
// collections of one mouse share one mutex.
// The library's headers before windows.h, whose COM headers define
// `interface` as a macro.
#include "exchange_lock.hpp"
// clang-format off
#include <windows.h>
// windows.h first: the security descriptor helpers need its types.
#include <sddl.h>
// clang-format on
#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <chrono>
#include <cstdint>
#include <string>

namespace vexil {

struct ExchangeLock {
    HANDLE mutex = nullptr;
};

namespace {

// Object names may not hold a backslash past the namespace prefix, and
// Windows limits them to MAX_PATH characters.
constexpr std::size_t LONGEST_UNIT_PART = 200;

// Full control for the system and administrators; everyone else may wait on
// the mutex and release it, and nothing more, so every user's programs
// share one lock.
constexpr wchar_t SHARED_DACL[] = L"D:(A;;GA;;;SY)(A;;GA;;;BA)(A;;0x00100001;;;WD)";
constexpr DWORD MUTEX_RIGHTS = SYNCHRONIZE | MUTEX_MODIFY_STATE;

std::uint64_t fnv1a(std::string_view text) noexcept {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

// "vexil-exchange-" and the unit in lower case (Windows paths ignore case),
// each backslash as '/'; a unit too long for a name is replaced by its hash.
// Each byte becomes one character: every process derives the same name, and
// that is all a name needs.
std::wstring mutex_name(std::string_view unit) {
    std::string part;
    part.reserve(unit.size());
    for (const char c : unit) part += c == '\\' ? '/' : ascii_lower(c);
    if (part.size() > LONGEST_UNIT_PART) part = fmt::format("{:016x}", fnv1a(part));
    std::wstring name = L"vexil-exchange-";
    for (const char c : part) name += static_cast<wchar_t>(static_cast<unsigned char>(c));
    return name;
}

void say_no_lock(std::string_view unit, std::string_view why) {
    if (const auto log = spdlog::get(std::string(TRANSPORT_LOG_TARGET))) {
        log->debug("no exchange lock for {:?}: {}; other programs' exchanges may interleave", unit, why);
    }
}

// The mutex in the machine-wide namespace, where every session's programs
// see it; else in this session's, where a service or a locked-down system
// refuses the global one.
HANDLE create_mutex(const std::wstring& name) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, FALSE};
    if (ConvertStringSecurityDescriptorToSecurityDescriptorW(SHARED_DACL, SDDL_REVISION_1, &descriptor,
                                                             nullptr)) {
        attributes.lpSecurityDescriptor = descriptor;
    }
    HANDLE mutex = nullptr;
    for (const wchar_t* space : {L"Global\\", L"Local\\"}) {
        mutex = CreateMutexExW(&attributes, (space + name).c_str(), 0, MUTEX_RIGHTS);
        if (mutex != nullptr) break;
    }
    if (descriptor != nullptr) LocalFree(descriptor);
    return mutex;
}

}  // namespace

void ExchangeLockCloser::operator()(ExchangeLock* lock) const noexcept {
    CloseHandle(lock->mutex);
    delete lock;
}

ExchangeLockPtr open_exchange_lock(std::string_view unit) {
    if (unit.empty()) {
        say_no_lock(unit, "opened without a path");
        return nullptr;
    }
    HANDLE mutex = create_mutex(mutex_name(unit));
    if (mutex == nullptr) {
        say_no_lock(unit, fmt::format("CreateMutex failed with error {}", GetLastError()));
        return nullptr;
    }
    return ExchangeLockPtr(new ExchangeLock{mutex});
}

Result<void> acquire(ExchangeLock& lock) {
    const auto timeout = std::chrono::duration_cast<std::chrono::milliseconds>(EXCHANGE_LOCK_TIMEOUT);
    switch (WaitForSingleObject(lock.mutex, static_cast<DWORD>(timeout.count()))) {
        case WAIT_OBJECT_0:
            return {};
        case WAIT_ABANDONED:
            // The holder died mid-exchange; the mouse has answered or given
            // up since, so the next exchange may start.
            if (const auto log = spdlog::get(std::string(TRANSPORT_LOG_TARGET))) {
                log->debug("took over the exchange lock a program left when it ended");
            }
            return {};
        case WAIT_TIMEOUT:
            return std::unexpected(lock_timeout_error());
        default:
            return std::unexpected(
                DeviceError::hid(fmt::format("cannot lock the mouse: error {}", GetLastError())));
    }
}

void release(ExchangeLock& lock) noexcept { ReleaseMutex(lock.mutex); }

}  // namespace vexil

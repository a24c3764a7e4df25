// The wireless receiver between the host and a simulated mouse: what a read
// returns while the mouse's answer is still on its way.
#include <algorithm>

#include "bus.hpp"

namespace hidsim::detail {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::uint8_t STATUS_BUSY = 0x01;

bool answer_ready(const Mouse& mouse) {
    const Receiver& receiver = mouse.config.receiver;
    if (mouse.reads_since_write < receiver.late_reads) return false;
    // A wired mouse never reads the clock.
    return receiver.delay <= Clock::duration::zero() || Clock::now() - mouse.written_at >= receiver.delay;
}

// Busy: the request's header with status 0x01 and no arguments.
ReportBytes busy_reply(const ReportBytes& request) {
    ReportBytes busy{};
    std::copy_n(request.begin(), ARGS_AT, busy.begin());
    busy[0] = STATUS_BUSY;
    seal(busy);
    return busy;
}

}  // namespace

void write_request(Mouse& mouse, const ReportBytes& request) {
    mouse.previous_reply = mouse.reply;
    mouse.request = request;
    mouse.silent = apply_battery_file(mouse.config, request);
    mouse.reply = answer(mouse.config, request);
    mouse.written_at = Clock::now();
    mouse.reads_since_write = 0;
}

ReportBytes read_reply(Mouse& mouse) {
    const bool ready = answer_ready(mouse);
    ++mouse.reads_since_write;
    // A sleeping mouse never answers: its receiver stays busy.
    if (mouse.silent || mouse.config.asleep) return busy_reply(mouse.request);
    if (ready) return mouse.reply;
    if (mouse.config.receiver.late == Receiver::Late::Stale) return mouse.previous_reply;
    return busy_reply(mouse.request);
}

}  // namespace hidsim::detail

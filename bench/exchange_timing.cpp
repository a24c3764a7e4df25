// One exchange with a wired simulated mouse, timed: what the transport's
// 800 us wait costs in wall time and in CPU. A plain timing program rather
// than a Google Benchmark one, so it also runs on Windows (under Wine here),
// where the wait is a waitable timer and a spin instead of a sleep.
//
//   vexil_exchange_timing [exchanges]     (default 2000)
//
// Prints the wall time per exchange (minimum, median, 90th and 99th
// percentile, maximum; goals: never below 800 us, median at most 1.05 x
// 800 us) and the process CPU time per exchange.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cpu_time.hpp"
#include "hidsim/hidsim.hpp"
#include "vexil/hid.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using Micros = std::chrono::duration<double, std::micro>;

double quantile(const std::vector<double>& sorted, double q) {
    return sorted[static_cast<std::size_t>(q * static_cast<double>(sorted.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
    const long exchanges = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 2000;
    if (exchanges < 1) {
        std::fprintf(stderr, "usage: vexil_exchange_timing [exchanges]\n");
        return 2;
    }
    constexpr std::uint16_t WIRED = 0x00a3;  // answers at once
    hidsim::reset();
    hidsim::MouseConfig config;
    config.product_id = WIRED;
    hidsim::add_mouse(config);
    auto api = vexil::HidContext::create();
    if (!api) {
        std::fprintf(stderr, "%s\n", api.error().message().c_str());
        return 1;
    }
    api->refresh_device_list();
    auto transport = vexil::Transport::open(*api, vexil::RAZER_VENDOR_ID, WIRED, 0);
    if (!transport) {
        std::fprintf(stderr, "%s\n", transport.error().message().c_str());
        return 1;
    }
    vexil::Report request;  // get battery level
    request.transaction_id = 0x1f;
    request.data_size = 2;
    request.command_class = 0x07;
    request.command_id = 0x80;

    std::vector<double> wall;
    wall.reserve(static_cast<std::size_t>(exchanges));
    Micros cpu{0};
    for (long i = 0; i < exchanges; ++i) {
        const auto cpu_start = vexil::bench::process_cpu_time();
        const auto start = Clock::now();
        const auto reply = transport->transact(request);
        const auto end = Clock::now();
        cpu += vexil::bench::process_cpu_time() - cpu_start;
        if (!reply) {
            std::fprintf(stderr, "exchange %ld: %s\n", i, reply.error().message().c_str());
            return 1;
        }
        wall.push_back(Micros(end - start).count());
        hidsim::clear_traffic();  // the traffic log would grow with every exchange
    }
    std::ranges::sort(wall);
    const double wait_us = Micros(vexil::Transport::DELAY).count();
    std::printf("exchanges              %ld\n", exchanges);
    std::printf("wall min               %.1f us (%.3f x wait)\n", wall.front(), wall.front() / wait_us);
    std::printf("wall median            %.1f us (%.3f x wait)\n", quantile(wall, 0.5),
                quantile(wall, 0.5) / wait_us);
    std::printf("wall p90               %.1f us\n", quantile(wall, 0.9));
    std::printf("wall p99               %.1f us\n", quantile(wall, 0.99));
    std::printf("wall max               %.1f us\n", wall.back());
    std::printf("cpu per exchange       %.1f us\n", cpu.count() / static_cast<double>(exchanges));
    std::printf("below the wait         %ld\n",
                static_cast<long>(std::ranges::count_if(wall, [&](double us) { return us < wait_us; })));
    return 0;
}

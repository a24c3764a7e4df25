/*
 * Carries out one setting change: open the mouse, turn the request into a change, send it. The
 * device is opened first because zone names can only be resolved against its spec. A request that
 * does not fit the spec ends as a usage error, while a failure to open or send ends as a device
 * error. On success nothing is written to the output stream here.
 */
#include "set_command.hpp"

#include <fmt/format.h>
#include <fmt/ostream.h>

#include <type_traits>

#include "models_command.hpp"
#include "output.hpp"
#include "set_values.hpp"

namespace vexil::cli {
namespace {

std::expected<Zone, std::string> zone_for(const DeviceSpec& spec, const std::optional<std::string>& name) {
    // This guard also protects find_zone, which takes the first zone without checking that there
    // is one.
    if (!spec.lighting || spec.lighting->zones.empty()) return Zone{};
    return find_zone(*spec.lighting, name);
}

}  // namespace

std::expected<session::Change, std::string> resolve_change(const SetRequest& request,
                                                           const DeviceSpec& spec) {
    return std::visit(
        [&](const auto& change) -> std::expected<session::Change, std::string> {
            using R = std::decay_t<decltype(change)>;
            // Only these two requests carry a zone name to resolve. The branches are chosen at
            // compile time, since the other request types have no zone member.
            if constexpr (std::is_same_v<R, BrightnessRequest> || std::is_same_v<R, EffectRequest>) {
                const auto zone = zone_for(spec, change.zone);
                if (!zone) return std::unexpected(zone.error());
                if constexpr (std::is_same_v<R, BrightnessRequest>) {
                    return session::SetBrightness{*zone, change.brightness};
                } else {
                    return session::SetEffect{*zone, change.effect};
                }
            } else {
                // The remaining requests convert to a Change as they are, so each must be one of
                // its alternatives.
                return change;
            }
        },
        request);
}

int run_set(const SetCommand& command, std::ostream& /*out*/, std::ostream& err) {
    Result<HidContext> hid = hid_with_added_models();
    if (!hid) return report_failure(err, hid.error());
    Result<Device> device = session::open_device(*hid, command.device);
    if (!device) return report_failure(err, device.error());
    log_opened(device->device_spec());
    const auto change = resolve_change(command.request, device->device_spec());
    // At this point the device is open but nothing has been sent, so a bad zone name changes no
    // setting.
    if (!change) {
        // Worded as CLI11 words its usage errors.
        fmt::print(err, "{}\nRun with --help for more information.\n", change.error());
        return USAGE_ERROR;
    }
    if (Result<void> sent = session::send_change(*device, *change); !sent)
        return report_failure(err, sent.error());
    return 0;
}

}  // namespace vexil::cli

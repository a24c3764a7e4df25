/*
 * Turns the snapshot of a connected mouse into aligned text or one JSON object. run_info loads the
 * context with the added models, connects, and hands the device's record and the state to one of
 * two renderers. Both go through the same optional values in the same order and test each before
 * reading it, so an absent one leaves no trace in the output. The zones come from the record, not
 * from the state.
 */
#include "info_command.hpp"

#include <fmt/format.h>
#include <fmt/ostream.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "models_command.hpp"
#include "output.hpp"
#include "output_format.hpp"

namespace vexil::cli {
namespace {

std::string dpi_text(DpiPair dpi) { return fmt::format("{} x {}", dpi.x, dpi.y); }

Json dpi_json(DpiPair dpi) { return {{"x", dpi.x}, {"y", dpi.y}}; }

// A record without lighting gives an empty list, which both renderers take as having no zones. The
// result holds views of the names, not copies, so use it while the record is alive.
std::vector<std::string_view> zone_names(const DeviceSpec& spec) {
    std::vector<std::string_view> names;
    if (spec.lighting) {
        for (const Zone& zone : spec.lighting->zones) names.push_back(zone.name);
    }
    return names;
}

}  // namespace

std::string info_text(const DeviceSpec& spec, const session::DeviceState& state) {
    std::vector<TextRow> lines{
        {"Model", is_added_model(spec) ? state.name + " (added)" : state.name},
        {"VID:PID", vid_pid_text(spec.vendor_id, spec.product_id)},
    };
    if (state.serial) lines.push_back(TextRow{"Serial", *state.serial});
    if (state.firmware) lines.push_back(TextRow{"Firmware", session::firmware_text(*state.firmware)});
    if (state.dpi) lines.push_back(TextRow{"DPI", dpi_text(*state.dpi)});
    // The stages share one row, such as "800 x 800, 1600 x 1600", and the active stage follows in
    // a row of its own, printed as the state holds it.
    if (state.stages) {
        std::vector<std::string> stages;
        for (const DpiPair& stage : state.stages->stages) stages.push_back(dpi_text(stage));
        lines.push_back(TextRow{"DPI stages", fmt::format("{}", fmt::join(stages, ", "))});
        lines.push_back(TextRow{"Active stage", fmt::format("{}", state.stages->active)});
    }
    if (state.polling_rate_hz)
        lines.push_back(TextRow{"Polling rate", fmt::format("{} Hz", *state.polling_rate_hz)});
    const std::vector<std::string_view> zones = zone_names(spec);
    if (!zones.empty()) lines.push_back(TextRow{"Lighting zones", fmt::format("{}", fmt::join(zones, ", "))});
    // The value is labelled with the first zone, so both a reading and a zone are needed; front()
    // on an empty list would be undefined.
    if (state.brightness && !zones.empty()) {
        lines.push_back(TextRow{"Brightness", fmt::format("{} ({})", *state.brightness, zones.front())});
    }
    if (state.battery) {
        lines.push_back(
            TextRow{"Battery", fmt::format("{}% ({})", state.battery->level_percent,
                                           state.battery->charging ? "charging" : "discharging")});
        lines.push_back(TextRow{"Low battery at", fmt::format("{}%", state.battery->low_threshold_percent)});
    }
    if (state.idle_seconds) lines.push_back(TextRow{"Idle time", fmt::format("{} s", *state.idle_seconds)});

    return aligned_columns(lines);
}

std::string info_json(const DeviceSpec& spec, const session::DeviceState& state) {
    // The ids go out twice, as plain numbers and in the combined form that the text output shows.
    Json json{{"model", state.name},
              {"vendor_id", spec.vendor_id},
              {"product_id", spec.product_id},
              {"id", vid_pid_text(spec.vendor_id, spec.product_id)}};
    // The key is left out for other models rather than set to false.
    if (is_added_model(spec)) json["added"] = true;
    if (state.serial) json["serial"] = *state.serial;
    if (state.firmware)
        json["firmware"] = {{"major", state.firmware->major}, {"minor", state.firmware->minor}};
    if (state.dpi) json["dpi"] = dpi_json(*state.dpi);
    if (state.stages) {
        Json stages = Json::array();
        for (const DpiPair& stage : state.stages->stages) stages.push_back(dpi_json(stage));
        json["dpi_stages"] = {{"active", state.stages->active}, {"stages", std::move(stages)}};
    }
    if (state.polling_rate_hz) json["polling_rate_hz"] = *state.polling_rate_hz;
    const std::vector<std::string_view> zones = zone_names(spec);
    if (!zones.empty()) json["lighting_zones"] = zones;
    if (state.brightness && !zones.empty()) json["brightness"] = *state.brightness;
    if (state.battery) {
        json["battery"] = {{"level_percent", state.battery->level_percent},
                           {"charging", state.battery->charging},
                           {"low_threshold_percent", state.battery->low_threshold_percent}};
    }
    if (state.idle_seconds) json["idle_seconds"] = *state.idle_seconds;
    return json_line(json);
}

int run_info(const InfoCommand& command, std::ostream& out, std::ostream& err) {
    Result<HidContext> hid = hid_with_added_models();
    // Failing here or at the connect below leaves `out` without any output.
    if (!hid) return report_failure(err, hid.error());
    Result<session::Connection> connection = session::connect(*hid, command.device);
    if (!connection) return report_failure(err, connection.error());
    // Refers into `connection`, which therefore has to stay in scope until the last read of the
    // state.
    const session::DeviceState& state = connection->state;
    const DeviceSpec& spec = connection->device.device_spec();
    log_opened(spec);
    fmt::print(out, "{}", command.json ? info_json(spec, state) : info_text(spec, state));
    // What was read is printed; a read that ran into the deadline still fails the command.
    if (state.read_timeout) return report_failure(err, *state.read_timeout);
    return 0;
}

}  // namespace vexil::cli

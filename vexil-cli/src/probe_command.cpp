/*
 * Runs a read-only probe of one device and turns the answers into either a readable report or a
 * bare JSON record. A device that already has a spec ends the command before the probe starts.
 * Otherwise the probe's result must hold a record, which is printed first and then saved if that
 * was asked for. Errors go to the error stream and give a non-zero status.
 */
#include "probe_command.hpp"

#include <fmt/format.h>
#include <fmt/ostream.h>

#include <array>
#include <vector>
#include <vexil/session.hpp>

#include "models_command.hpp"
#include "output.hpp"
#include "output_format.hpp"

namespace vexil::cli {
namespace {

// Indexed by the numeric value of ProbeGroup, so the order here must follow the enum's. A new
// group needs a name here too.
constexpr std::array<std::string_view, 8> GROUP_NAMES{"firmware", "serial", "dpi",     "stages",
                                                      "polling",  "idle",   "battery", "lighting"};

// at() throws for a group past the end of the table instead of reading beyond it.
std::string_view group_name(ProbeGroup group) { return GROUP_NAMES.at(static_cast<std::size_t>(group)); }

}  // namespace

std::string probe_text(const ProbeResult& result) {
    std::vector<TextRow> rows{{"Group", "Transaction id", "Value"}};
    for (const ProbeAnswer& answer : result.answers) {
        // The id is padded to two hex digits, so 5 shows as 0x05 and 31 as 0x1f.
        rows.push_back({std::string{group_name(answer.group)}, fmt::format("0x{:02x}", answer.transaction_id),
                        answer.value});
    }
    std::string text = aligned_columns(rows);
    // The rows above stay valid after an early stop, but a group missing from them may simply not
    // have been reached.
    if (result.cut_short) {
        text += fmt::format("The probe stopped early, to stay within {} exchanges and {} s.\n",
                            PROBE_MAX_EXCHANGES, PROBE_TIME_BUDGET.count());
    }
    if (result.record) {
        text += "\nThe record it would add:\n" + session::model_record_json(*result.record, 2) + "\n";
    }
    text += fmt::format("\n{} exchanges, all of them reads; nothing was written to the device.\n",
                        result.exchanges);
    return text;
}

int run_probe(const ProbeCommand& command, std::ostream& out, std::ostream& err) {
    const std::string id = vid_pid_text(command.device.vendor_id, command.device.product_id);
    Result<HidContext> hid = HidContext::create();
    if (!hid) return report_failure(err, hid.error());
    hid->refresh_device_list();
    if (const DeviceSpec* known = find_device_spec(command.device.vendor_id, command.device.product_id)) {
        fmt::print(out, "{} is the {}, which Vexil already supports; nothing to probe.\n", id, known->name);
        return 0;
    }
    ProbeOptions options;
    options.name = command.name;
    options.like = command.like;
    options.max_dpi = command.max_dpi;
    const Result<ProbeResult> result = probe_device(*hid, command.device, options);
    if (!result) return report_failure(err, result.error());
    // A probe can succeed and still yield no record. This check must come before the dereferences
    // of the record below.
    if (!result->record) {
        fmt::print(err, "{} did not answer; if it is wireless, move it to wake it and run the probe again\n",
                   id);
        return 1;
    }
    fmt::print(out, "{}",
               command.json ? session::model_record_json(*result->record) + "\n" : probe_text(*result));
    if (command.save) {
        // A failed save ends the command with its own status, after the record has already been
        // printed.
        if (const int status = save_model(*result->record, out, err); status != 0) return status;
    }
    // Left out with --json, so that no prose follows the record.
    if (!command.json) {
        fmt::print(
            out,
            "\nPlease send this record to the Vexil project (`vexil probe {} --json` prints it alone), "
            "so the model can join the built-in catalogue. Nothing is sent from here.\n",
            id);
    }
    return 0;
}

}  // namespace vexil::cli

/*
 * Finds the supported mice that are connected, tests whether each one opens, and prints the result
 * as aligned text or as one JSON line. run_list gathers both lists into one Listing first, and
 * list_text or list_json then renders it without touching a device. Both renderers take their
 * access wording from access_text, so the two formats agree.
 */
#include "list_command.hpp"

#include <fmt/format.h>
#include <fmt/ostream.h>

#include <set>

#include "models_command.hpp"
#include "output.hpp"
#include "output_format.hpp"
#include "rule_shadow.hpp"

namespace vexil::cli {
namespace {

std::string id_text(const HidDeviceEntry& entry) { return vid_pid_text(entry.vendor_id, entry.product_id); }

// Opens the entry's node (by path, or by ids and serial when it has none,
// as the transport does) and closes it again as the transport goes out of
// scope; nothing is sent.
std::optional<DeviceError> access_error(const HidDeviceEntry& entry) {
    Result<Transport> opened = Transport::open_entry(entry);
    if (!opened) return std::move(opened.error());
    return std::nullopt;
}

}  // namespace

std::vector<ListedMouse> list_mice_with_access(const HidContext& hid) {
    std::vector<ListedMouse> listed;
    for (session::PresentMouse& mouse : session::list_present_mice(hid)) {
        // The check reads the entry, so it has to run before the entry is moved into the list on
        // the next line.
        std::optional<DeviceError> access = access_error(mouse.entry);
        listed.push_back({mouse.spec, std::move(mouse.entry), std::move(access)});
    }
    return listed;
}

std::string access_text(const ListedMouse& listed) {
    if (!listed.access_error) return "ok";
    // This kind gets a fixed short text that fits the Access column; other errors show their own
    // message.
    if (listed.access_error->kind() == ErrorKind::PermissionDenied) return "permission denied";
    return listed.access_error->message();
}

std::string list_text(const Listing& listing) {
    // Stands unless the table replaces it. With no mice and one unknown device, the output is this
    // line, a blank line, the heading and one row.
    std::string text = "No supported mouse found.\n";
    if (!listing.mice.empty()) {
        std::vector<TextRow> rows{{"Model", "VID:PID", "Interface", "Path", "Access"}};
        for (const ListedMouse& listed : listing.mice) {
            rows.push_back({std::string{listed.spec->name}, id_text(listed.entry),
                            std::to_string(listed.entry.interface_number), listed.entry.path,
                            access_text(listed)});
        }
        text = aligned_columns(rows);
    }
    if (listing.unknown.empty()) return text;
    std::vector<TextRow> rows;
    for (const UnknownDevice& device : listing.unknown) {
        // The indent is part of the first cell, so aligned_columns counts it in the width and the
        // later columns still line up.
        rows.push_back({"  " + vid_pid_text(device.vendor_id, device.product_id), device.product,
                        add_model_command(device.vendor_id, device.product_id)});
    }
    return text + "\nRazer devices Vexil does not know:\n" + aligned_columns(rows);
}

std::string list_json(const Listing& listing) {
    Json devices = Json::array();
    for (const ListedMouse& listed : listing.mice) {
        // "accessible" is true when no error was kept, the same case in which "access" reads "ok";
        // otherwise "access" holds the reason.
        devices.push_back({{"model", listed.spec->name},
                           {"vendor_id", listed.entry.vendor_id},
                           {"product_id", listed.entry.product_id},
                           {"id", id_text(listed.entry)},
                           {"interface", listed.entry.interface_number},
                           {"path", listed.entry.path},
                           {"accessible", !listed.access_error},
                           {"access", access_text(listed)}});
    }
    Json unknown = Json::array();
    for (const UnknownDevice& device : listing.unknown) {
        unknown.push_back({{"vendor_id", device.vendor_id},
                           {"product_id", device.product_id},
                           {"id", vid_pid_text(device.vendor_id, device.product_id)},
                           {"product", device.product}});
    }
    return json_line({{"devices", std::move(devices)}, {"unknown", std::move(unknown)}});
}

// Finding no mouse, or one that does not open, still returns 0; the failure status is for a hid
// context that could not be made.
int run_list(const ListCommand& command, const std::optional<RuleFiles>& rules, std::ostream& out,
             std::ostream& err) {
    Result<HidContext> hid = hid_with_added_models();
    if (!hid) return report_failure(err, hid.error());
    // Both lists on the next line are read from this context, so the refresh has to come before
    // them.
    hid->refresh_device_list();
    const Listing listing{list_mice_with_access(*hid), list_unknown_devices(*hid)};
    fmt::print(out, "{}", command.json ? list_json(listing) : list_text(listing));
    if (!rules) return 0;
    // The warning goes to err, which keeps the JSON on out parseable.
    if (auto warning = shadow_warning(rules->local, rules->packaged, "vexil udev uninstall")) {
        fmt::print(err, "{}\n", *warning);
    }
    return 0;
}

}  // namespace vexil::cli

/*
 * Builds the JSON object for one model record. The name, ids and interface are written for every
 * record, while each optional capability group adds its key only when the record has it. A reader
 * can therefore tell an unsupported group from one with zero values by the missing key. Zones and
 * effects are reduced to their names.
 */
#include "record_json.hpp"

#include <vexil/session.hpp>

namespace vexil::cli {

Json record_json(const ModelRecord& record) {
    // The vendor and product ids are joined into one text such as "1532:00a6"; the transaction ids
    // stay numbers.
    Json json{{"name", record.name},
              {"id", vid_pid_text(record.vendor_id, record.product_id)},
              {"interface", record.interface},
              {"firmware_transaction_id", record.firmware_transaction_id},
              {"serial_transaction_id", record.serial_transaction_id}};
    if (record.dpi) {
        json["dpi"] = {{"min", record.dpi->min_dpi},
                       {"max", record.dpi->max_dpi},
                       {"stages", record.dpi->max_stages},
                       {"transaction_id", record.dpi->transaction_id}};
    }
    if (record.polling) {
        json["polling"] = {{"rates_hz", record.polling->rates_hz},
                           {"transaction_id", record.polling->transaction_id}};
    }
    if (record.idle) {
        json["idle"] = {{"min_seconds", record.idle->min_seconds},
                        {"max_seconds", record.idle->max_seconds},
                        {"transaction_id", record.idle->transaction_id}};
    }
    if (record.battery) json["battery"] = {{"transaction_id", record.battery->transaction_id}};
    if (record.lighting) {
        // Both lists start as explicit arrays, so an empty one is written as [] and not as null.
        Json zones = Json::array();
        for (const Zone& zone : record.lighting->zones) zones.push_back(zone.name);
        Json effects = Json::array();
        // The names come from the session layer's effect table, the same one the command line's
        // effect names are built from.
        for (const EffectKind kind : record.lighting->effects)
            effects.push_back(session::effect_info(kind).name);
        json["lighting"] = {{"zones", std::move(zones)},
                            {"effects", std::move(effects)},
                            {"transaction_id", record.lighting->transaction_id},
                            {"static_as_colour_row", record.lighting->quirks.static_as_colour_row}};
    }
    return json;
}

}  // namespace vexil::cli

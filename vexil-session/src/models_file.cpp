// The file of added models: reading it with every check, and writing it.
// Whatever it holds costs at most its own records: a broken file or record
// never touches the built-in catalogue.
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <expected>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vexil/session.hpp>

namespace vexil::session {
namespace {

using Json = nlohmann::ordered_json;
using Checked = std::expected<void, std::string>;

// These lists are the complete set of accepted keys: a misspelt or extra key refuses the whole
// record. A key added to read_record or record_object must be added here as well, or files that
// hold it stop loading.
constexpr std::array<std::string_view, 10> RECORD_KEYS{
    "name", "id",      "interface", "firmware_transaction_id", "serial_transaction_id", "dpi", "polling",
    "idle", "battery", "lighting"};
constexpr std::array<std::string_view, 4> DPI_KEYS{"min", "max", "stages", "transaction_id"};
constexpr std::array<std::string_view, 2> POLLING_KEYS{"rates_hz", "transaction_id"};
constexpr std::array<std::string_view, 3> IDLE_KEYS{"min_seconds", "max_seconds", "transaction_id"};
constexpr std::array<std::string_view, 1> BATTERY_KEYS{"transaction_id"};
constexpr std::array<std::string_view, 4> LIGHTING_KEYS{"zones", "effects", "transaction_id",
                                                        "static_as_colour_row"};
// The only rates a record may list. Anything else is refused, even when it fits the number range.
constexpr std::array<std::uint16_t, 3> KNOWN_POLLING_RATES{125, 500, 1000};
// The upper limits passed to `member` keep its narrowing casts lossless: 0xff fits a std::uint8_t
// and 0xffff a std::uint16_t.
constexpr std::int64_t BYTE_MAX = 0xff;
constexpr std::int64_t INTERFACE_MAX = 0xff;
constexpr std::int64_t SECONDS_MAX = 0xffff;

// The first key of `object` not among `keys`.
Checked known_keys(const Json& object, std::span<const std::string_view> keys, std::string_view where) {
    // Json is the ordered kind, so keys are visited as they stand in the file and the first
    // unknown one is the one reported.
    for (const auto& [key, value] : object.items()) {
        if (std::ranges::find(keys, key) == keys.end())
            return std::unexpected(fmt::format("unknown key \"{}\"{}", key, where));
    }
    return {};
}

// A whole number from min to max.
std::expected<std::int64_t, std::string> whole(const Json& value, std::string_view name, std::int64_t min,
                                               std::int64_t max) {
    const auto out_of_range = [&] {
        return std::unexpected(fmt::format("\"{}\" must be a whole number from {} to {}", name, min, max));
    };
    // The parser stores non-negative integers as unsigned, so most values come this way. The
    // comparison with `max` is done unsigned and before the cast: a number beyond the signed range
    // is refused there instead of wrapping to a negative one. `max` itself must not be negative.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(max) || static_cast<std::int64_t>(number) < min)
            return out_of_range();
        return static_cast<std::int64_t>(number);
    }
    // Texts, booleans and fractions end here, and so does 5.0, which is held as a floating-point
    // number.
    if (!value.is_number_integer()) return out_of_range();
    const auto number = value.get<std::int64_t>();
    if (number < min || number > max) return out_of_range();
    return number;
}

// A member that must be there, as a whole number from min to max.
template <typename T>
std::expected<T, std::string> member(const Json& object, std::string_view key, std::int64_t min,
                                     std::int64_t max) {
    // A missing key and a bad value get different complaints. The cast at the end does no check of
    // its own, so the caller's `min` and `max` must fit in T.
    const auto found = object.find(std::string(key));
    if (found == object.end()) return std::unexpected(fmt::format("\"{}\" is missing", key));
    const auto number = whole(*found, key, min, max);
    if (!number) return std::unexpected(number.error());
    return static_cast<T>(*number);
}

std::expected<std::uint8_t, std::string> transaction_id(const Json& object, std::string_view key) {
    return member<std::uint8_t>(object, key, 0, BYTE_MAX);
}

// "1532:00e0": four hex digits on each side, nothing else.
std::optional<DeviceSelector> strict_ids(std::string_view text) {
    const auto hex4 = [](std::string_view side) {
        return side.size() == 4 && std::ranges::all_of(side, [](char c) {
                   return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
               });
    };
    // Nine characters are four digits, a colon and four digits. The length is tested first, which
    // keeps `text[4]` and both substr calls in range. Checking the form here makes the file's rule
    // independent of whatever else parse_vid_pid accepts.
    if (text.size() != 9 || text[4] != ':' || !hex4(text.substr(0, 4)) || !hex4(text.substr(5))) {
        return std::nullopt;
    }
    const auto ids = parse_vid_pid(text);
    if (!ids) return std::nullopt;
    return *ids;
}

// An object member, if present, that must be an object of these keys.
std::expected<const Json*, std::string> group(const Json& record, std::string_view key,
                                              std::span<const std::string_view> keys) {
    // Absence is a success with nullptr, meaning the model lacks that feature. A key that is
    // present with null is not an object, so it is an error.
    const auto found = record.find(std::string(key));
    if (found == record.end()) return nullptr;
    if (!found->is_object()) return std::unexpected(fmt::format("\"{}\" must be an object", key));
    if (auto known = known_keys(*found, keys, fmt::format(" in \"{}\"", key)); !known)
        return std::unexpected(known.error());
    // The pointer leads into `record`, so it is valid only while that JSON value lives unchanged.
    return &*found;
}

// Sets `field` from a checked value, or returns the check's complaint.
#define VEXIL_TAKE(field, expression)                     \
    if (auto taken = (expression); !taken)                \
        return std::unexpected(std::move(taken.error())); \
    else                                                  \
        field = *taken

// Checks run from top to bottom and the first complaint ends the read, so a record is either
// complete or refused. The message carries no file or model number; parse_models_file puts those
// in front.
std::expected<ModelRecord, std::string> read_record(const Json& json) {
    if (!json.is_object()) return std::unexpected("not a JSON object");
    if (auto known = known_keys(json, RECORD_KEYS, ""); !known) return std::unexpected(known.error());
    ModelRecord record;

    const auto name = json.find("name");
    // The tests rely on their order: the iterator is used only once the key is known to exist, and
    // the text only once it is known to be a string.
    if (name == json.end() || !name->is_string() || name->get_ref<const std::string&>().empty())
        return std::unexpected("\"name\" must be a text");
    record.name = name->get<std::string>();
    // The limit is in bytes, so a letter that takes two bytes in UTF-8 counts twice.
    if (record.name.size() > MODEL_NAME_MAX_BYTES)
        return std::unexpected(fmt::format("\"name\" is longer than {} bytes", MODEL_NAME_MAX_BYTES));

    const auto id = json.find("id");
    // A missing id, one that is not a text and one of the wrong form all become nullopt and share
    // the complaint below.
    const auto ids = id != json.end() && id->is_string() ? strict_ids(id->get<std::string>()) : std::nullopt;
    if (!ids) return std::unexpected("\"id\" must be VID:PID, four hex digits each (\"1532:00e0\")");
    record.vendor_id = ids->vendor_id;
    record.product_id = ids->product_id;

    // Optional: without the key, the record keeps the default of ModelRecord.
    if (json.contains("interface")) {
        VEXIL_TAKE(record.interface, member<int>(json, "interface", 0, INTERFACE_MAX));
    }
    VEXIL_TAKE(record.firmware_transaction_id, transaction_id(json, "firmware_transaction_id"));
    VEXIL_TAKE(record.serial_transaction_id, transaction_id(json, "serial_transaction_id"));

    // The four feature groups and `lighting` follow one pattern: group gives nullptr when the key
    // is absent, and the optional in the record is set only after every check in the group has
    // passed.
    const Json* dpi = nullptr;
    VEXIL_TAKE(dpi, group(json, "dpi", DPI_KEYS));
    if (dpi != nullptr) {
        DpiCaps caps;
        VEXIL_TAKE(caps.min_dpi, member<std::uint16_t>(*dpi, "min", PROBE_DPI_MIN, PROBE_DPI_MAX));
        VEXIL_TAKE(caps.max_dpi, member<std::uint16_t>(*dpi, "max", PROBE_DPI_MIN, PROBE_DPI_MAX));
        // Equal limits are allowed, which describes a single fixed value.
        if (caps.min_dpi > caps.max_dpi) return std::unexpected("\"dpi\": \"min\" is above \"max\"");
        // Zero is accepted: read_device_state skips the DPI stages when `max_stages` is 0.
        VEXIL_TAKE(caps.max_stages, member<std::uint8_t>(*dpi, "stages", 0, BYTE_MAX));
        VEXIL_TAKE(caps.transaction_id, transaction_id(*dpi, "transaction_id"));
        record.dpi = caps;
    }

    const Json* polling = nullptr;
    VEXIL_TAKE(polling, group(json, "polling", POLLING_KEYS));
    if (polling != nullptr) {
        ModelRecord::Polling caps;
        const auto rates = polling->find("rates_hz");
        // An empty list is refused too, so a record with polling has at least one rate.
        if (rates == polling->end() || !rates->is_array() || rates->empty())
            return std::unexpected("\"rates_hz\" must be a list of rates");
        for (const Json& rate : *rates) {
            // The complaint from `whole` is dropped in favour of one that shows the offending
            // value. For example, 250 passes the range but is not among the known rates, and "500"
            // in quotes fails as a text; both get the message below.
            const auto hz = whole(rate, "rates_hz", 0, SECONDS_MAX);
            if (!hz || std::ranges::find(KNOWN_POLLING_RATES, *hz) == KNOWN_POLLING_RATES.end())
                return std::unexpected(
                    fmt::format("\"rates_hz\" holds {}, not 125, 500 or 1000", rate.dump()));
            caps.rates_hz.push_back(static_cast<std::uint16_t>(*hz));
        }
        VEXIL_TAKE(caps.transaction_id, transaction_id(*polling, "transaction_id"));
        record.polling = std::move(caps);
    }

    const Json* idle = nullptr;
    VEXIL_TAKE(idle, group(json, "idle", IDLE_KEYS));
    if (idle != nullptr) {
        IdleCaps caps;
        // The lower bound is 1, so an idle time of 0 seconds is refused.
        VEXIL_TAKE(caps.min_seconds, member<std::uint16_t>(*idle, "min_seconds", 1, SECONDS_MAX));
        VEXIL_TAKE(caps.max_seconds, member<std::uint16_t>(*idle, "max_seconds", 1, SECONDS_MAX));
        if (caps.min_seconds > caps.max_seconds)
            return std::unexpected("\"idle\": \"min_seconds\" is above \"max_seconds\"");
        VEXIL_TAKE(caps.transaction_id, transaction_id(*idle, "transaction_id"));
        record.idle = caps;
    }

    const Json* battery = nullptr;
    VEXIL_TAKE(battery, group(json, "battery", BATTERY_KEYS));
    // The presence of the object is what declares a battery; an empty one is still refused,
    // because `transaction_id` is required.
    if (battery != nullptr) {
        BatteryCaps caps;
        VEXIL_TAKE(caps.transaction_id, transaction_id(*battery, "transaction_id"));
        record.battery = caps;
    }

    const Json* lighting = nullptr;
    VEXIL_TAKE(lighting, group(json, "lighting", LIGHTING_KEYS));
    if (lighting != nullptr) {
        ModelRecord::Lighting caps;
        const auto zones = lighting->find("zones");
        if (zones == lighting->end() || !zones->is_array() || zones->empty())
            return std::unexpected("\"zones\" must be a list of zone names");
        for (const Json& zone : *zones) {
            // Names are compared exactly with the catalogue's zones, and the catalogue's own Zone
            // is stored, so a file can pick zones but not define them. An entry that is not a text
            // matches none and is reported as unknown.
            const auto known = std::ranges::find_if(catalogue_zones(), [&](const Zone& z) {
                return zone.is_string() && z.name == zone.get_ref<const std::string&>();
            });
            if (known == catalogue_zones().end())
                return std::unexpected(fmt::format("unknown zone {}", zone.dump()));
            caps.zones.push_back(*known);
        }
        const auto effects = lighting->find("effects");
        if (effects == lighting->end() || !effects->is_array() || effects->empty())
            return std::unexpected("\"effects\" must be a list of effect names");
        for (const Json& effect : *effects) {
            // The type is tested first because get<std::string> throws on a value that is not a
            // text, and no exception handler surrounds the record checks.
            const auto kind = effect.is_string() ? find_effect(effect.get<std::string>()) : std::nullopt;
            if (!kind) return std::unexpected(fmt::format("unknown effect {}", effect.dump()));
            caps.effects.push_back(*kind);
        }
        VEXIL_TAKE(caps.transaction_id, transaction_id(*lighting, "transaction_id"));
        // Optional: without the key, the quirk keeps its default. A present value must be a real
        // boolean, so 1 or "true" is refused.
        if (const auto row = lighting->find("static_as_colour_row"); row != lighting->end()) {
            if (!row->is_boolean()) return std::unexpected("\"static_as_colour_row\" must be true or false");
            caps.quirks.static_as_colour_row = row->get<bool>();
        }
        record.lighting = std::move(caps);
    }
    return record;
}

#undef VEXIL_TAKE

// The line of a byte offset, counted from 1.
std::size_t line_of(std::string_view text, std::size_t offset) {
    return 1 +
           static_cast<std::size_t>(std::ranges::count(text.substr(0, std::min(offset, text.size())), '\n'));
}

// What nlohmann says is wrong, without its prefix and position.
std::string parse_reason(const nlohmann::json::parse_error& error) {
    std::string_view what = error.what();
    if (const auto column = what.find("column "); column != std::string_view::npos) {
        if (const auto colon = what.find(": ", column); colon != std::string_view::npos)
            what.remove_prefix(colon + 2);
    }
    return std::string(what);
}

// The counterpart of read_record: its keys must stay within the lists at the top for a written
// file to load again. Keys are written in the order given here, and a feature the record lacks is
// left out rather than written as null, which read_record would refuse.
Json record_object(const ModelRecord& record) {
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
        // Zones and effects are written by name, the form in which read_record looks them up.
        // Starting from Json::array() keeps an empty list an array instead of null.
        Json zones = Json::array();
        for (const Zone& zone : record.lighting->zones) zones.push_back(zone.name);
        Json effects = Json::array();
        for (const EffectKind kind : record.lighting->effects) effects.push_back(effect_info(kind).name);
        json["lighting"] = {{"zones", std::move(zones)},
                            {"effects", std::move(effects)},
                            {"transaction_id", record.lighting->transaction_id},
                            {"static_as_colour_row", record.lighting->quirks.static_as_colour_row}};
    }
    return json;
}

// Bytes that are not valid UTF-8 are replaced, where the default handler would throw. An indent of
// -1 puts everything on one line, and 2 gives the layout of the file.
std::string dump(const Json& json, int indent) {
    return json.dump(indent, ' ', false, Json::error_handler_t::replace);
}

// The file's JSON array, or the one problem that stops it loading.
std::expected<Json, std::string> parse_array(std::string_view text, std::string_view file_name) {
    Json json;
    try {
        // parse_error derives from nlohmann's general exception, so its handler has to come first
        // or it would never run.
        json = Json::parse(text);
    } catch (const nlohmann::json::parse_error& error) {
        // nlohmann counts bytes from 1 and line_of takes an offset from 0, hence the subtraction.
        return std::unexpected(fmt::format("{}:{}: not valid JSON: {}", file_name,
                                           line_of(text, error.byte - 1), parse_reason(error)));
    } catch (const nlohmann::json::exception& error) {
        // A number too large for any type: nlohmann names no position.
        std::string_view what = error.what();
        // Cuts the bracketed exception name off the front and leaves the explanation.
        if (const auto end = what.find("] "); end != std::string_view::npos) what.remove_prefix(end + 2);
        return std::unexpected(fmt::format("{}: not valid JSON: {}", file_name, what));
    }
    // A single model written as a bare object is refused as well: even one record must stand in an
    // array.
    if (!json.is_array()) return std::unexpected(fmt::format("{}: not a JSON array of models", file_name));
    return json;
}

// Whether an entry, loadable or not, names these ids.
bool names_ids(const Json& entry, DeviceSelector ids) {
    // Only the id is looked at, so an entry that read_record would refuse for another reason can
    // still be replaced or removed. The ids are compared as numbers, so the case of the hex digits
    // makes no difference.
    if (!entry.is_object()) return false;
    const auto id = entry.find("id");
    if (id == entry.end() || !id->is_string()) return false;
    const auto named = parse_vid_pid(id->get_ref<const std::string&>());
    return named && *named == ids;
}

// An empty or blank file holds no entries yet.
std::expected<Json, std::string> parse_for_edit(std::string_view text, std::string_view file_name) {
    // all_of is true for an empty text, so that case needs no test of its own. Loading does not go
    // through here: parse_models_file hands a blank file to parse_array, which reports it as
    // invalid JSON.
    if (std::ranges::all_of(text, [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }))
        return Json::array();
    return parse_array(text, file_name);
}

}  // namespace

// Problems are collected, not returned as an error: text that is not a JSON array gives one
// problem and no records, while a refused entry costs only itself and the loop goes on.
ModelsFile parse_models_file(std::string_view text, std::string_view file_name) {
    ModelsFile file;
    auto parsed = parse_array(text, file_name);
    if (!parsed) {
        file.problems.push_back(std::move(parsed.error()));
        return file;
    }
    const Json& json = *parsed;
    // Counts every entry, refused ones included, so "model 3" is the third entry in the file and
    // not the third loaded.
    std::size_t number = 0;
    for (const Json& entry : json) {
        ++number;
        // Called only when there is a problem to report. The name goes through dump, which quotes
        // and escapes it, as in: file: model 2 ("Name"). An entry that is not an object, or has no
        // text as its name, gets the number alone.
        const auto label = [&] {
            const auto name = entry.is_object() ? entry.find("name") : entry.end();
            return name != entry.end() && name->is_string()
                       ? fmt::format("{}: model {} ({})", file_name, number, dump(*name, -1))
                       : fmt::format("{}: model {}", file_name, number);
        };
        auto record = read_record(entry);
        if (!record) {
            file.problems.push_back(fmt::format("{}: {}; skipped", label(), record.error()));
            continue;
        }
        const std::string id = vid_pid_text(record->vendor_id, record->product_id);
        // Tested before the search for duplicates, so a model in the catalogue is refused however
        // often the file lists it.
        if (const DeviceSpec* built_in = find_device_spec(record->vendor_id, record->product_id)) {
            file.problems.push_back(
                fmt::format("{}: {} is the built-in {}, which wins; skipped", label(), id, built_in->name));
            continue;
        }
        // Compares with accepted records only. The first loadable entry for a pair of ids wins,
        // and an earlier entry that was refused does not block a later, correct one.
        const auto earlier = std::ranges::find_if(file.records, [&](const ModelRecord& r) {
            return r.vendor_id == record->vendor_id && r.product_id == record->product_id;
        });
        if (earlier != file.records.end()) {
            file.problems.push_back(
                fmt::format("{}: {} is already added as {}; skipped", label(), id, earlier->name));
            continue;
        }
        file.records.push_back(std::move(*record));
    }
    return file;
}

std::string model_record_json(const ModelRecord& record, int indent) {
    return dump(record_object(record), indent);
}

// Ends with a newline; without records the text is "[]" and a newline.
std::string models_file_text(std::span<const ModelRecord> records) {
    Json array = Json::array();
    for (const ModelRecord& record : records) array.push_back(record_object(record));
    return dump(array, 2) + "\n";
}

// Returns the new text and writes nothing itself. Text that cannot be parsed gives an error
// instead of a fresh array, so the caller has no result that would drop the existing entries.
std::expected<std::string, std::string> models_file_with(std::string_view text, const ModelRecord& record,
                                                         std::string_view file_name) {
    auto json = parse_for_edit(text, file_name);
    if (!json) return std::unexpected(std::move(json.error()));
    const DeviceSelector ids{record.vendor_id, record.product_id};
    Json edited = Json::array();
    bool placed = false;
    // The first entry with these ids is replaced where it stands and later ones are dropped. With
    // ids A, B, A and a new record for A, the result is the new A, then B. Other entries are
    // carried over, even those that would not load.
    for (Json& entry : *json) {
        if (!names_ids(entry, ids)) {
            edited.push_back(std::move(entry));
        } else if (!placed) {
            edited.push_back(record_object(record));
            placed = true;
        }
    }
    // No entry had these ids, so the record goes to the end.
    if (!placed) edited.push_back(record_object(record));
    return dump(edited, 2) + "\n";
}

// Drops every entry that names the ids, duplicates and unloadable ones included, and raises
// `removed` once for each. The text is written out anew even when nothing matched, so its layout
// may change.
std::expected<ModelsFileEdit, std::string> models_file_without(std::string_view text, DeviceSelector ids,
                                                               std::string_view file_name) {
    auto json = parse_for_edit(text, file_name);
    if (!json) return std::unexpected(std::move(json.error()));
    ModelsFileEdit edit;
    Json kept = Json::array();
    for (Json& entry : *json) {
        if (names_ids(entry, ids)) {
            ++edit.removed;
        } else {
            kept.push_back(std::move(entry));
        }
    }
    // When the last entry goes, an empty array remains, which loads without a problem, unlike an
    // empty file.
    edit.text = dump(kept, 2) + "\n";
    return edit;
}

}  // namespace vexil::session

/*
 * Builds JSON by appending text, with no tree of values in between. Strings are escaped by
 * json_string, and the add overloads render their value and pass it to add_json, which places the
 * commas. Nested values are inserted exactly as given, so they must be finished JSON already.
 */
#include "json.hpp"

#include <fmt/format.h>

#include <cstdint>

#include "utf8.hpp"

namespace vexil::cli {
namespace {

constexpr std::string_view REPLACEMENT = "\\ufffd";

}  // namespace

std::string json_string(std::string_view text) {
    std::string out = "\"";
    while (!text.empty()) {
        const char c = text.front();
        const utf8::Step step = utf8::decode_next(text);
        // An undecodable sequence becomes one escape, and the decoder's length says how many bytes
        // to skip before going on.
        if (!step.code_point) {
            out += REPLACEMENT;
            text.remove_prefix(step.length);
            continue;
        }
        const std::size_t length = step.length;
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<std::uint8_t>(c) < 0x20) {
                    out += fmt::format("\\u{:04x}", static_cast<unsigned>(c));
                } else {
                    out.append(text.substr(0, length));
                }
        }
        text.remove_prefix(length);
    }
    return out + "\"";
}

std::string json_array(std::span<const std::string> values) {
    std::string out = "[";
    for (const std::string& value : values) {
        // A size above 1 means something already follows the bracket.
        if (out.size() > 1) out += ",";
        out += value;
    }
    return out + "]";
}

JsonObject& JsonObject::add(std::string_view key, std::string_view text) {
    return add_json(key, json_string(text));
}

JsonObject& JsonObject::add(std::string_view key, bool value) {
    return add_json(key, value ? "true" : "false");
}

JsonObject& JsonObject::add_json(std::string_view key, std::string_view json) {
    if (!members_.empty()) members_ += ",";
    members_ += json_string(key);
    members_ += ":";
    members_ += json;
    return *this;
}

}  // namespace vexil::cli

// A small JSON writer for the --json output: objects with fixed keys,
// strings, integers, booleans and nested values.
#pragma once

#include <concepts>
#include <span>
#include <string>
#include <string_view>

namespace vexil::cli {

// `text` as a JSON string, quotes included. Invalid UTF-8 becomes U+FFFD,
// so the output is always valid JSON.
[[nodiscard]] std::string json_string(std::string_view text);

// "[a,b]" of already rendered JSON values.
[[nodiscard]] std::string json_array(std::span<const std::string> values);

// Members in the order they are added; keys are the program's own.
class JsonObject {
public:
    JsonObject& add(std::string_view key, std::string_view text);
    JsonObject& add(std::string_view key, const char* text) { return add(key, std::string_view{text}); }
    JsonObject& add(std::string_view key, bool value);
    template <std::integral Integer>
    requires(!std::same_as<Integer, bool>) JsonObject& add(std::string_view key, Integer value) {
        return add_json(key, std::to_string(value));
    }
    // A member whose value is already JSON (an object or array).
    JsonObject& add_json(std::string_view key, std::string_view json);

    [[nodiscard]] std::string str() const { return "{" + members_ + "}"; }

private:
    std::string members_;
};

}  // namespace vexil::cli

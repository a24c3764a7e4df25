// How the command lays out what it prints: aligned columns for people,
// one JSON line for scripts.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <vector>

namespace vexil::cli {

using TextRow = std::vector<std::string>;

// The rows one per line, each column as wide as its widest cell and two
// spaces apart; the last column is not padded.
[[nodiscard]] std::string aligned_columns(std::span<const TextRow> rows);

// Members keep the order they were added in.
using Json = nlohmann::ordered_json;

// The value on one line with no spaces, then a newline. Invalid UTF-8 in a
// string becomes U+FFFD, so the output is always valid JSON.
[[nodiscard]] std::string json_line(const Json& value);

}  // namespace vexil::cli

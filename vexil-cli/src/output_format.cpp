/*
 * Lays out table rows in two passes, widths then text, and prints JSON as one line.
 */
#include "output_format.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace vexil::cli {

std::string aligned_columns(std::span<const TextRow> rows) {
    std::vector<std::size_t> widths;
    for (const TextRow& row : rows) {
        widths.resize(std::max(widths.size(), row.size()));
        for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
    }
    std::string text;
    for (const TextRow& row : rows) {
        // Writing i + 1 < size() keeps an empty row from wrapping below zero. With width 5, "Ab"
        // gets three spaces of padding, then the two-space gap.
        for (std::size_t i = 0; i + 1 < row.size(); ++i) text += fmt::format("{:<{}}  ", row[i], widths[i]);
        if (!row.empty()) text += row.back();
        text += "\n";
    }
    return text;
}

std::string json_line(const Json& value) {
    // The default handler would throw on invalid UTF-8.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace vexil::cli

// How the command's human-readable output lines up.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vexil::cli {

using TextRow = std::vector<std::string>;

// The rows one per line, each column as wide as its widest cell and two
// spaces apart; the last column is not padded.
[[nodiscard]] std::string aligned_columns(std::span<const TextRow> rows);

// "1532:00a6", as the selector takes it.
[[nodiscard]] std::string vid_pid_text(std::uint16_t vendor_id, std::uint16_t product_id);

}  // namespace vexil::cli

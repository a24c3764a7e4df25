// `vexil probe`: what a Razer device Vexil does not know answers, and the
// record it would add.
#pragma once

#include <iosfwd>
#include <string>
#include <vexil/hid.hpp>

#include "command_line.hpp"

namespace vexil::cli {

// The table of what answered (group, transaction id, value), then the
// record it would add and what the probe spent.
[[nodiscard]] std::string probe_text(const ProbeResult& result);

// Probes the device, unless a catalogue record holds its ids; nothing is
// written to it either way.
[[nodiscard]] int run_probe(const ProbeCommand& command, std::ostream& out, std::ostream& err);

}  // namespace vexil::cli

// How a failed command ends: "Error: {message}" on stderr, exit status 1.
#pragma once

#include <iosfwd>
#include <vexil/hid.hpp>

namespace vexil::cli {

inline constexpr int FAILURE = 1;

// Writes the error line and returns FAILURE.
int report_failure(std::ostream& err, const DeviceError& error);

}  // namespace vexil::cli

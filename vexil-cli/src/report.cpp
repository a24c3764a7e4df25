/*
 * Gives failed commands one shared error line and exit status.
 */
#include "report.hpp"

#include <fmt/format.h>
#include <fmt/ostream.h>

namespace vexil::cli {

int report_failure(std::ostream& err, const DeviceError& error) {
    fmt::print(err, "Error: {}\n", error.message());
    return FAILURE;
}

}  // namespace vexil::cli

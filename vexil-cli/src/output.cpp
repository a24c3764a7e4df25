/*
 * Carries the command's output to a C stream, remembers the first write error, and turns that
 * error into the final exit status.
 */
#include "output.hpp"

#include <fmt/format.h>
#include <fmt/ostream.h>
#include <spdlog/spdlog.h>

#include <cerrno>
#include <string>

namespace vexil::cli {

int report_failure(std::ostream& err, const DeviceError& error) {
    fmt::print(err, "Error: {}\n", error.message());
    return FAILURE;
}

void log_opened(const DeviceSpec& spec) {
    // spdlog::get gives null when no logger of that name is registered; nothing is logged then.
    if (const auto log = spdlog::get(std::string{LOG_TARGET})) {
        log->info("opened {} ({:04x}:{:04x})", spec.name, spec.vendor_id, spec.product_id);
    }
}

OutputFile::Buffer::int_type OutputFile::Buffer::overflow(int_type c) {
    // An eof argument carries no character to write, so this reports success with a value that is
    // not eof.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
}

std::streamsize OutputFile::Buffer::xsputn(const char* data, std::streamsize count) {
    if (error_) return 0;
    const auto size = static_cast<std::size_t>(count);
    // Cleared first so that an errno left by an earlier call is not taken for this failure.
    errno = 0;
    if (std::fwrite(data, 1, size, file_) != size || std::fflush(file_) != 0) {
        // A stream error without errno is still an I/O error.
        error_ = std::error_code{errno != 0 ? errno : EIO, std::generic_category()};
        std::clearerr(file_);
        return 0;
    }
    return count;
}

// A write error replaces the command's own status: 0 becomes 1 on a full disk, and 1 becomes 141
// on a closed pipe.
int finish_output(const OutputFile& out, int status, std::ostream& err) {
    const std::optional<std::error_code> error = out.error();
    if (!error) return status;
    if (*error == std::errc::broken_pipe) return CLOSED_PIPE;
    fmt::print(err, "vexil: cannot write output: {}\n", error->message());
    return FAILURE;
}

}  // namespace vexil::cli

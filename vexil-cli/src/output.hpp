// The command's one way out: what it prints goes through an OutputFile, and
// how it ends (the error line, the exit status) is decided here.
#pragma once

#include <cstdio>
#include <iosfwd>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string_view>
#include <system_error>
#include <vexil/hid.hpp>

namespace vexil::cli {

inline constexpr int FAILURE = 1;

// The logger the command's own lines go to.
inline constexpr std::string_view LOG_TARGET = "vexil_cli";

// The status a shell shows for a tool that a closed pipe ended (128 + SIGPIPE).
inline constexpr int CLOSED_PIPE = 141;

// Writes "Error: {message}" on `err` and returns FAILURE.
int report_failure(std::ostream& err, const DeviceError& error);

// Logs the model opened at info level (shown from -v on).
void log_opened(const DeviceSpec& spec);

// A std::ostream over a C stream. Every write is flushed at once, so the
// output keeps its order with what a child program prints, and the first
// failure is kept with its errno; after it nothing more is written.
class OutputFile {
public:
    explicit OutputFile(std::FILE* file) : buffer_(file), stream_(&buffer_) {}
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    [[nodiscard]] std::ostream& stream() { return stream_; }
    // The first write error, if any.
    [[nodiscard]] std::optional<std::error_code> error() const { return buffer_.error(); }

private:
    class Buffer : public std::streambuf {
    public:
        explicit Buffer(std::FILE* file) : file_(file) {}
        [[nodiscard]] std::optional<std::error_code> error() const { return error_; }

    protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* data, std::streamsize count) override;

    private:
        std::FILE* file_;
        std::optional<std::error_code> error_;
    };

    Buffer buffer_;
    std::ostream stream_;
};

// How a command that returned `status` ends once its output is written:
// `status` when everything reached the file; CLOSED_PIPE, without a word,
// when the reader had gone; otherwise FAILURE after one line on `err`,
// "vexil: cannot write output: <system text>".
[[nodiscard]] int finish_output(const OutputFile& out, int status, std::ostream& err);

}  // namespace vexil::cli

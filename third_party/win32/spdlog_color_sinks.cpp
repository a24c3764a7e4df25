// spdlog's colour sinks on Windows (the console API), compiled once beside
// ../spdlog_compiled.cpp.
#ifndef SPDLOG_COMPILED_LIB
#error "spdlog_color_sinks.cpp needs SPDLOG_COMPILED_LIB"
#endif

#include <spdlog/sinks/wincolor_sink-inl.h>

// Explicitly instantiates the Windows console colour sink and its stdout and stderr forms, each
// for the console mutex and the null mutex. Files built with SPDLOG_COMPILED_LIB see declarations
// without bodies and leave these symbols to the linker.
template class SPDLOG_API spdlog::sinks::wincolor_sink<spdlog::details::console_mutex>;
template class SPDLOG_API spdlog::sinks::wincolor_sink<spdlog::details::console_nullmutex>;
template class SPDLOG_API spdlog::sinks::wincolor_stdout_sink<spdlog::details::console_mutex>;
template class SPDLOG_API spdlog::sinks::wincolor_stdout_sink<spdlog::details::console_nullmutex>;
template class SPDLOG_API spdlog::sinks::wincolor_stderr_sink<spdlog::details::console_mutex>;
template class SPDLOG_API spdlog::sinks::wincolor_stderr_sink<spdlog::details::console_nullmutex>;

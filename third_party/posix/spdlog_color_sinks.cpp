// spdlog's colour sinks on POSIX systems (ANSI escapes), compiled once
// beside ../spdlog_compiled.cpp.
#ifndef SPDLOG_COMPILED_LIB
#error "spdlog_color_sinks.cpp needs SPDLOG_COMPILED_LIB"
#endif

#include <spdlog/sinks/ansicolor_sink-inl.h>

// Explicitly instantiates the ANSI colour sink and its stdout and stderr forms, each for the
// console mutex and the null mutex. Files built with SPDLOG_COMPILED_LIB see declarations without
// bodies, so a logger using one of these sinks links against the definitions emitted here.
template class SPDLOG_API spdlog::sinks::ansicolor_sink<spdlog::details::console_mutex>;
template class SPDLOG_API spdlog::sinks::ansicolor_sink<spdlog::details::console_nullmutex>;
template class SPDLOG_API spdlog::sinks::ansicolor_stdout_sink<spdlog::details::console_mutex>;
template class SPDLOG_API spdlog::sinks::ansicolor_stdout_sink<spdlog::details::console_nullmutex>;
template class SPDLOG_API spdlog::sinks::ansicolor_stderr_sink<spdlog::details::console_mutex>;
template class SPDLOG_API spdlog::sinks::ansicolor_stderr_sink<spdlog::details::console_nullmutex>;

# Writes version.cpp with the build's version text:
#   "<rev7> (<rev12>, built <YYYY-MM-DDTHH:MM:SS+00:00>)"  (55 characters)
# Run at build time as a script: cmake -DSOURCE_DIR=... -DOUTPUT=... -P version.cmake
# The build time is SOURCE_DATE_EPOCH when set, else the commit time of the
# revision (the epoch outside a git checkout), never the wall clock: two
# builds of one commit carry the same text. The file is rewritten only when
# its content changes, so an unchanged text recompiles and relinks nothing.

if(NOT DEFINED SOURCE_DIR OR NOT DEFINED OUTPUT)
  message(FATAL_ERROR "version.cmake needs -DSOURCE_DIR and -DOUTPUT")
endif()

# The revision of the checkout at SOURCE_DIR itself; a source tree that is
# not a git checkout (or sits inside someone else's) gets zeros.
set(revision "0000000000000000000000000000000000000000")
set(commit_time 0)
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(
    COMMAND "${GIT_EXECUTABLE}" rev-parse --show-toplevel HEAD
    WORKING_DIRECTORY "${SOURCE_DIR}"
    RESULT_VARIABLE git_result
    OUTPUT_VARIABLE git_output
    ERROR_QUIET
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(git_result EQUAL 0)
    string(REPLACE "\n" ";" git_lines "${git_output}")
    list(LENGTH git_lines git_line_count)
    if(git_line_count EQUAL 2)
      list(GET git_lines 0 git_top)
      list(GET git_lines 1 git_head)
      file(REAL_PATH "${git_top}" git_top)
      file(REAL_PATH "${SOURCE_DIR}" source_real)
      if(git_top STREQUAL source_real AND git_head MATCHES "^[0-9a-f]+$")
        string(LENGTH "${git_head}" head_length)
        if(head_length GREATER_EQUAL 12)
          set(revision "${git_head}")
          execute_process(
            COMMAND "${GIT_EXECUTABLE}" log -1 --format=%ct "${git_head}"
            WORKING_DIRECTORY "${SOURCE_DIR}"
            RESULT_VARIABLE git_result
            OUTPUT_VARIABLE git_time
            ERROR_QUIET
            OUTPUT_STRIP_TRAILING_WHITESPACE)
          if(git_result EQUAL 0 AND git_time MATCHES "^[0-9]+$")
            set(commit_time "${git_time}")
          endif()
        endif()
      endif()
    endif()
  endif()
endif()
string(SUBSTRING "${revision}" 0 7 revision_short)
string(SUBSTRING "${revision}" 0 12 revision_long)

# string(TIMESTAMP) reads SOURCE_DATE_EPOCH itself, so the commit time goes
# through it too; a value it cannot use must not silently turn into the
# current time.
if(DEFINED ENV{SOURCE_DATE_EPOCH} AND NOT "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH must be a number of seconds, got '$ENV{SOURCE_DATE_EPOCH}'")
endif()
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} "${commit_time}")
endif()
string(TIMESTAMP built "%Y-%m-%dT%H:%M:%S+00:00" UTC)

set(text "${revision_short} (${revision_long}, built ${built})")
string(LENGTH "${text}" text_length)
if(NOT text_length EQUAL 55)
  message(FATAL_ERROR "version text '${text}' is ${text_length} characters, expected 55")
endif()

set(content "// Generated at build time by cmake/version.cmake; do not edit.
#include <vexil/program.hpp>

namespace vexil::program {

std::string_view version_text() noexcept { return \"${text}\"; }

}  // namespace vexil::program
")

set(old_content "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old_content)
endif()
if(NOT old_content STREQUAL content)
  file(WRITE "${OUTPUT}" "${content}")
endif()

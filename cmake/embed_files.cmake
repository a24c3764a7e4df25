# Writes a C++ source holding the bytes of FILES, in order, behind a
# function declared in HEADER:
#   std::span<const std::span<const unsigned char>> FUNCTION() noexcept
# in namespace NAMESPACE.
# Run at build time as a script, by a custom command that runs when FILES
# change:
#   cmake -DOUTPUT=... -DHEADER=... -DNAMESPACE=... -DFUNCTION=... -DFILES="a;b" -P embed_files.cmake

foreach(variable OUTPUT HEADER NAMESPACE FUNCTION FILES)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "embed_files.cmake needs -D${variable}")
  endif()
endforeach()

set(arrays "")
set(names "")
set(index 0)
foreach(file IN LISTS FILES)
  file(READ "${file}" hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  # Sixteen bytes a line keeps the source readable in a diff or an editor.
  string(REPEAT "0x..," 16 sixteen)
  string(REGEX REPLACE "(${sixteen})" "\\1\n    " bytes "${bytes}")
  string(REGEX REPLACE ",(\n    )?$" "" bytes "${bytes}")
  cmake_path(GET file FILENAME name)
  string(APPEND arrays "// ${name}\nconstexpr unsigned char FILE_${index}[] = {\n    ${bytes}\n};\n")
  list(APPEND names "FILE_${index}")
  math(EXPR index "${index} + 1")
endforeach()
list(JOIN names ", " name_list)

set(content "// Generated at build time by cmake/embed_files.cmake; do not edit.
#include \"${HEADER}\"

#include <array>

namespace ${NAMESPACE} {
namespace {

${arrays}
constexpr std::array<std::span<const unsigned char>, ${index}> FILES{${name_list}};

}  // namespace

std::span<const std::span<const unsigned char>> ${FUNCTION}() noexcept { return FILES; }

}  // namespace ${NAMESPACE}
")

file(WRITE "${OUTPUT}" "${content}")

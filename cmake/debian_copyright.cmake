# The .deb's copyright paragraphs for a library compiled into the programs,
# taken from the machine-readable copyright file of the Debian package the
# library comes from (copyright-format 1.0): that file's "Files: *"
# paragraph under the library's own Files patterns, and the text of each
# licence it names.
#
# Texts pass through CMake lists here, so ';', '[' and ']', which lists
# treat specially, are carried as control characters and put back on output.
string(ASCII 1 vexil_dep5_semicolon)
string(ASCII 2 vexil_dep5_open)
string(ASCII 3 vexil_dep5_close)

function(vexil_dep5_decode out text)
  string(REPLACE "${vexil_dep5_semicolon}" ";" text "${text}")
  string(REPLACE "${vexil_dep5_open}" "[" text "${text}")
  string(REPLACE "${vexil_dep5_close}" "]" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The licence names a License field's first line holds: "A or B", "A and
# B", "A, and B"; a name may carry "with X exception".
function(vexil_dep5_license_names out expression)
  string(REGEX REPLACE ",? (or|and) " ";" names "${expression}")
  list(TRANSFORM names STRIP)
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

# vexil_dep5_compiled_in(<files_out> <licenses_out> COPYRIGHT <file>
#                        FILES <patterns> SOURCE <package and version>)
#
# Sets <files_out> to the Files paragraph for the library, its Comment naming
# the library (the file's Upstream-Name) and SOURCE. Appends to the list
# <licenses_out> (in the caller's scope) "name<TAB>text" for each licence it
# names: the standalone License paragraph of that name, or the text the
# "Files: *" paragraph holds itself, its lines still indented and ';', '['
# and ']' still carried (vexil_dep5_license_paragraphs puts them back). A
# file without a "Files: *" paragraph, or a licence without its text, stops
# the configure.
function(vexil_dep5_compiled_in files_out licenses_out)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "COPYRIGHT;FILES;SOURCE" "")
  file(READ ${arg_COPYRIGHT} text)
  string(REPLACE "\r" "" text "${text}")
  string(REPLACE ";" "${vexil_dep5_semicolon}" text "${text}")
  string(REPLACE "[" "${vexil_dep5_open}" text "${text}")
  string(REPLACE "]" "${vexil_dep5_close}" text "${text}")
  # A blank line after the last paragraph ends it like the others.
  string(REPLACE "\n" ";" lines "${text}\n")

  # Each paragraph's fields: a field's first line, then its continuation
  # lines (those starting with white space).
  set(copyright "")
  set(license "")
  set(license_text "")
  set(field "")
  set(paragraph_files "")
  set(paragraph_license "")
  set(paragraph_license_text "")
  set(paragraph_copyright "")
  set(paragraph_first "")
  set(found_files FALSE)
  set(upstream_name "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*$")
      # End of a paragraph.
      if(paragraph_first STREQUAL "Files" AND paragraph_files STREQUAL "*")
        set(found_files TRUE)
        set(copyright "${paragraph_copyright}")
        set(license "${paragraph_license}")
        set(license_text "${paragraph_license_text}")
      elseif(paragraph_first STREQUAL "License" AND NOT paragraph_license_text STREQUAL "")
        string(TOLOWER "${paragraph_license}" key)
        string(MD5 key "${key}")
        set(standalone_${key} "${paragraph_license_text}")
      endif()
      set(field "")
      set(paragraph_first "")
      set(paragraph_files "")
      set(paragraph_license "")
      set(paragraph_license_text "")
      set(paragraph_copyright "")
    elseif(line MATCHES "^[ \t]")
      if(field STREQUAL "License")
        string(APPEND paragraph_license_text "\n${line}")
      elseif(field STREQUAL "Copyright")
        string(APPEND paragraph_copyright "\n${line}")
      elseif(field STREQUAL "Files")
        string(STRIP "${paragraph_files} ${line}" paragraph_files)
      endif()
    elseif(line MATCHES "^([A-Za-z0-9-]+):[ \t]*(.*)$")
      set(field "${CMAKE_MATCH_1}")
      set(value "${CMAKE_MATCH_2}")
      string(STRIP "${value}" value)
      if(paragraph_first STREQUAL "")
        set(paragraph_first "${field}")
      endif()
      if(field STREQUAL "Upstream-Name")
        set(upstream_name "${value}")
      elseif(field STREQUAL "Files")
        set(paragraph_files "${value}")
      elseif(field STREQUAL "License")
        set(paragraph_license "${value}")
      elseif(field STREQUAL "Copyright")
        set(paragraph_copyright "${value}")
      endif()
    endif()
  endforeach()
  if(NOT found_files)
    message(FATAL_ERROR "${arg_COPYRIGHT} has no 'Files: *' paragraph")
  endif()
  if(copyright STREQUAL "" OR license STREQUAL "" OR upstream_name STREQUAL "")
    message(FATAL_ERROR "${arg_COPYRIGHT}: no Upstream-Name, or its 'Files: *' paragraph lacks Copyright or License")
  endif()

  string(CONCAT paragraph "Files: ${arg_FILES}\nCopyright: ${copyright}\nLicense: ${license}\n"
    "Comment: ${upstream_name}, compiled into the programs from Debian's ${arg_SOURCE}.")
  vexil_dep5_decode(paragraph "${paragraph}")
  set(licenses ${${licenses_out}})
  vexil_dep5_license_names(names "${license}")
  list(LENGTH names count)
  foreach(name IN LISTS names)
    # "X with Y exception" has a paragraph of its own, or X's.
    string(TOLOWER "${name}" key)
    string(MD5 key "${key}")
    string(REGEX REPLACE " with .* exception$" "" base "${name}")
    string(TOLOWER "${base}" base_key)
    string(MD5 base_key "${base_key}")
    if(DEFINED standalone_${key})
      set(body "${standalone_${key}}")
    elseif(DEFINED standalone_${base_key})
      set(body "${standalone_${base_key}}")
    elseif(count EQUAL 1 AND NOT license_text STREQUAL "")
      set(body "${license_text}")
    else()
      message(FATAL_ERROR "${arg_COPYRIGHT} holds no text of the licence '${name}'")
    endif()
    list(APPEND licenses "${name}\t${body}")
  endforeach()
  set(${files_out} "${paragraph}" PARENT_SCOPE)
  set(${licenses_out} "${licenses}" PARENT_SCOPE)
endfunction()

# vexil_dep5_license_paragraphs(<out> <licenses>)
#
# The standalone License paragraphs for the list vexil_dep5_compiled_in
# filled: one per name (names compare without letter case, as
# copyright-format says), the first text of a name kept.
function(vexil_dep5_license_paragraphs out licenses)
  set(seen "")
  set(paragraphs "")
  foreach(entry IN LISTS licenses)
    string(FIND "${entry}" "\t" tab)
    string(SUBSTRING "${entry}" 0 ${tab} name)
    math(EXPR start "${tab} + 1")
    string(SUBSTRING "${entry}" ${start} -1 body)
    string(TOLOWER "${name}" key)
    list(FIND seen "${key}" index)
    if(index GREATER -1)
      continue()
    endif()
    list(APPEND seen "${key}")
    string(APPEND paragraphs "\n\nLicense: ${name}${body}")
  endforeach()
  vexil_dep5_decode(paragraphs "${paragraphs}")
  set(${out} "${paragraphs}" PARENT_SCOPE)
endfunction()

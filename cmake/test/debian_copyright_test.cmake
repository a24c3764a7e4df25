# Checks the .deb copyright's paragraphs for compiled-in libraries
# (cmake/debian_copyright.cmake) against small Debian copyright files: the
# Files paragraph made from "Files: *", the licence texts it names (inline
# or standalone, "or" and "with ... exception" names), each licence once
# across libraries, ';' '[' ']' kept, and the refusal of files that lack
# what the package needs.
# cmake -P debian_copyright_test.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../debian_copyright.cmake)

include(${CMAKE_CURRENT_LIST_DIR}/script_checks.cmake)
macro(expect_equal name actual expected)
  if(NOT "${actual}" STREQUAL "${expected}")
    fail("${name}:\n--- got\n${actual}\n--- expected\n${expected}\n---")
  endif()
endmacro()

set(work ${CMAKE_CURRENT_BINARY_DIR}/debian_copyright_test)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work})

# Two licences by name, a wrapped Copyright, a paragraph for other files
# and a licence nobody names.
file(WRITE ${work}/two_licences [=[
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: libone
Source: https://example.org/one

Files: *
Copyright: 2014-2022 Ann Author <ann@example.org>
           2020 Bo Helper
License: public-domain or Expat

Files: debian/*
Copyright: 2022 A Packager
License: GPL-2+

License: public-domain
 Placed in the public domain; use it as you like [no warranty].

License: Expat
 Permission is hereby granted (the first text).
 .
 THE SOFTWARE IS PROVIDED "AS IS".

License: GPL-2+
 On Debian systems, see /usr/share/common-licenses/GPL-2.
]=])

# The text inside the Files paragraph itself, a licence named in another
# letter case, and no blank line at the end.
file(WRITE ${work}/inline_text "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: libtwo

Files: *
Copyright: (c) 2016 Gabi Author
License: expat
 Permission is hereby granted (a second text).")

# A licence with an exception, with a paragraph of its own.
file(WRITE ${work}/exception [=[
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: libthree

Files: *
Copyright: 2012 Victor Author
License: Expat with embedded exception

License: Expat with embedded exception
 Permission is hereby granted (with the exception).
 .
 As an exception, embedded portions need no notice.
]=])

set(licenses "")
vexil_dep5_compiled_in(one licenses COPYRIGHT ${work}/two_licences FILES "/usr/include/one/*"
  SOURCE "libone-dev 1.0-1")
expect_equal("Files paragraph from Files: *" "${one}" "Files: /usr/include/one/*
Copyright: 2014-2022 Ann Author <ann@example.org>
           2020 Bo Helper
License: public-domain or Expat
Comment: libone, compiled into the programs from Debian's libone-dev 1.0-1.")
vexil_dep5_compiled_in(two licenses COPYRIGHT ${work}/inline_text FILES "/usr/include/two/* /usr/lib/*/libtwo.a"
  SOURCE "libtwo-dev 2.0-1")
expect_equal("Files paragraph with its licence's text inline" "${two}" "Files: /usr/include/two/* /usr/lib/*/libtwo.a
Copyright: (c) 2016 Gabi Author
License: expat
Comment: libtwo, compiled into the programs from Debian's libtwo-dev 2.0-1.")
vexil_dep5_compiled_in(three licenses COPYRIGHT ${work}/exception FILES "/usr/include/three/*"
  SOURCE "libthree-dev 3.0-1")
expect_equal("Files paragraph naming an exception" "${three}" "Files: /usr/include/three/*
Copyright: 2012 Victor Author
License: Expat with embedded exception
Comment: libthree, compiled into the programs from Debian's libthree-dev 3.0-1.")

# Each licence once, the first text of a name kept; GPL-2+, which only the
# packaging's paragraph names, is left out.
vexil_dep5_license_paragraphs(paragraphs "${licenses}")
expect_equal("licence paragraphs" "${paragraphs}" "

License: public-domain
 Placed in the public domain; use it as you like [no warranty].

License: Expat
 Permission is hereby granted (the first text).
 .
 THE SOFTWARE IS PROVIDED \"AS IS\".

License: Expat with embedded exception
 Permission is hereby granted (with the exception).
 .
 As an exception, embedded portions need no notice.")

# Files the package cannot use stop the configure, naming the problem.
file(WRITE ${work}/no_files_star [=[
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: libfour

Files: src/*
Copyright: 2020 Someone
License: Expat
 Permission is hereby granted.
]=])
file(WRITE ${work}/no_licence_text [=[
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: libfive

Files: *
Copyright: 2020 Someone
License: BSD-3-clause or Expat

License: Expat
 Permission is hereby granted.
]=])
# file | what the error names
set(refused
  "no_files_star|has no 'Files: \\*' paragraph"
  "no_licence_text|holds no text of the licence 'BSD-3-clause'")
foreach(case IN LISTS refused)
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 name)
  list(GET case 1 expected)
  file(WRITE ${work}/${name}.cmake "include(${CMAKE_CURRENT_LIST_DIR}/../debian_copyright.cmake)
vexil_dep5_compiled_in(paragraph licenses COPYRIGHT ${work}/${name} FILES x SOURCE y)
")
  expect_script_error("${name}" "${expected}" -P ${work}/${name}.cmake)
endforeach()

file(REMOVE_RECURSE ${work})
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} check(s) failed")
endif()
message(STATUS "debian copyright paragraphs: all checks passed")

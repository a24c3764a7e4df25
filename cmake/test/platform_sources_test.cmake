# Checks vexil_platform_sources on a tree of empty files: the platform's own
# folder wins over posix/, posix/ serves only POSIX platforms, TESTS picks
# <concern>_test.cpp, and a missing concern stops the configure with a line
# naming the concern, the folders and the platform.
# cmake -DWORK_DIR=<scratch folder> -P platform_sources_test.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../platform_sources.cmake)

# A missing concern is fatal, so it runs in a child cmake: this script
# again with CHILD set.
if(CHILD)
  set(PROJECT_SOURCE_DIR ${WORK_DIR})
  set(CMAKE_CURRENT_SOURCE_DIR ${WORK_DIR}/lib)
  vexil_platform_sources(sources src CONCERNS wait ${CONCERN})
  return()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/script_checks.cmake)

file(REMOVE_RECURSE ${WORK_DIR})
foreach(file IN ITEMS src/linux/wait.cpp src/posix/wait.cpp src/posix/log_file.cpp src/win32/wait.cpp
                      src/win32/log_file.cpp test/posix/log_file_test.cpp test/linux/fonts_test.cpp)
  file(WRITE ${WORK_DIR}/lib/${file} "")
endforeach()
set(PROJECT_SOURCE_DIR ${WORK_DIR})
set(CMAKE_CURRENT_SOURCE_DIR ${WORK_DIR}/lib)

# platform | folder | POSIX | directory | concerns | TESTS | expected files
set(cases
  "Linux|linux|ON|src|wait,log_file||src/linux/wait.cpp,src/posix/log_file.cpp"
  "Darwin|macos|ON|src|wait,log_file||src/posix/wait.cpp,src/posix/log_file.cpp"
  "Windows|win32|OFF|src|log_file,wait||src/win32/log_file.cpp,src/win32/wait.cpp"
  "Linux|linux|ON|test|log_file,fonts|TESTS|test/posix/log_file_test.cpp,test/linux/fonts_test.cpp"
  "Linux|linux|ON|src|||")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 VEXIL_PLATFORM_NAME)
  list(GET fields 1 VEXIL_PLATFORM_FOLDER)
  list(GET fields 2 VEXIL_POSIX)
  list(GET fields 3 dir)
  list(GET fields 4 concerns)
  list(GET fields 5 tests)
  list(GET fields 6 expected)
  string(REPLACE "," ";" concerns "${concerns}")
  string(REPLACE "," ";" expected "${expected}")
  vexil_platform_sources(actual ${dir} CONCERNS ${concerns} ${tests})
  if(NOT "${actual}" STREQUAL "${expected}")
    fail("${case}: got '${actual}'")
  endif()
endforeach()

# A missing concern: platform | folder | POSIX | concern | the line expected.
# Windows has no posix/ to fall back on.
set(missing
  "Linux|linux|ON|nowhere|The concern 'nowhere' has no file for the platform 'Linux': no nowhere.cpp in lib/src/linux/ or lib/src/posix/"
  "Windows|win32|OFF|log_file|The concern 'log_file' has no file for the platform 'Windows': no log_file.cpp in lib/src/win32/")
file(REMOVE ${WORK_DIR}/lib/src/win32/log_file.cpp)
foreach(case IN LISTS missing)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 folder)
  list(GET fields 2 posix)
  list(GET fields 3 concern)
  list(GET fields 4 expected)
  expect_script_error("${name}, the missing concern '${concern}'" "${expected}" -DCHILD=ON -DWORK_DIR=${WORK_DIR}
    -DVEXIL_PLATFORM_NAME=${name} -DVEXIL_PLATFORM_FOLDER=${folder} -DVEXIL_POSIX=${posix} -DCONCERN=${concern}
    -P ${CMAKE_CURRENT_LIST_FILE})
endforeach()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} case(s) failed")
endif()

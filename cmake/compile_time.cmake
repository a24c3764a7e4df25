# Shorter builds, applied to every target once the subdirectories have
# defined them, so their CMakeLists stay as they are:
# - each target of several sources (libraries, programs, test programs)
#   compiles as a few unity sources, so the heavy headers are parsed and
#   their templates instantiated once per batch, not once per file;
# - a test program's own code compiles at -O1 in optimised builds;
# - each target with more than one source precompiles the heavy third-party
#   headers of the libraries it links (GoogleTest, nlohmann-json, CLI11,
#   spdlog, fmt, Google Benchmark), or reuses the header another target of
#   its family precompiled.
# Included from the top-level CMakeLists after add_subdirectory. The fuzz
# build, a few sources compiled by hand, is left as it is.
if(VEXIL_FUZZ)
  return()
endif()

option(VEXIL_UNITY_BUILD "Compile each target of several sources in unity batches" ON)
option(VEXIL_PRECOMPILE_HEADERS "Precompile the heavy third-party headers" ON)

# link item | headers it brings, in the order they are precompiled
set(vexil_heavy_headers
  "GTest::gtest|<gtest/gtest.h>"
  "nlohmann_json::nlohmann_json|<nlohmann/json.hpp>"
  "benchmark::benchmark|<benchmark/benchmark.h>"
  "CLI11::CLI11|<CLI/CLI.hpp>"
  "spdlog::spdlog|<spdlog/spdlog.h>"
  "fmt::fmt|<fmt/format.h>")

# Files that compile on their own rather than in a unity batch, relative to
# the source folder. Test files whose file-local names (constants, case
# structs, fixtures) clash with another test file's of the same program:
set(vexil_unity_excluded
  vexil-hid/test/lighting_test.cpp       # BASILISK_V2, NOT_SUPPORTED, as in performance_test
  vexil-hid/test/power_test.cpp          # the same
  vexil-session/test/change_test.cpp     # FULL, as in device_state_test
  vexil-gui/test/frame_test.cpp          # FULL, THREE, LayoutCase, as in app_test and the page tests
  vexil-gui/test/performance_page_test.cpp  # LayoutCase, SliderCase, ApplyCase
  vexil-gui/test/lighting_page_test.cpp  # LayoutCase, WIRELESS
  vexil-gui/test/power_page_test.cpp     # LayoutCase, SliderCase, ApplyCase, WIRELESS
  vexil-gui/test/choice_test.cpp         # FULL, TWO_ZONES, as in app_test and the page tests
  vexil-cli/test/list_test.cpp           # its fixture ListCommand hides the command's type
  # The catalogue's table: the build's own tools (the metainfo's modaliases)
  # link it from the library without hidapi, which a batch would pull in.
  vexil-hid/src/catalogue.cpp)

# vexil_targets_below(DIR OUT): the targets defined in DIR and below it.
function(vexil_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirectories DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    vexil_targets_below(${subdirectory} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# vexil_speed_up(TARGET): unity batches and precompiled headers for a
# target of several sources; -O1 for a test program's own code.
function(vexil_speed_up target)
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY)$")
    return()
  endif()
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(vendored_dir ${PROJECT_SOURCE_DIR}/third_party)
  cmake_path(IS_PREFIX vendored_dir "${source_dir}" NORMALIZE vendored)
  if(vendored)
    return()  # the vendored libraries compile as their authors lay them out
  endif()
  get_target_property(links ${target} LINK_LIBRARIES)
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "[.]cpp$")
  list(LENGTH sources units)

  if(VEXIL_UNITY_BUILD AND units GREATER 1)
    set(batched 0)
    set(alone 0)
    foreach(source IN LISTS sources)
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir})
      cmake_path(RELATIVE_PATH source BASE_DIRECTORY ${PROJECT_SOURCE_DIR})
      if(source IN_LIST vexil_unity_excluded)
        set_source_files_properties(${PROJECT_SOURCE_DIR}/${source} TARGET_DIRECTORY ${target}
          PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        math(EXPR alone "${alone} + 1")
      else()
        math(EXPR batched "${batched} + 1")
      endif()
    endforeach()
    # Batches of at most CMake's default size, as even as they can be.
    math(EXPR batches "(${batched} + 7) / 8")
    if(batches GREATER 0)
      math(EXPR batch_size "(${batched} + ${batches} - 1) / ${batches}")
      set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch_size})
    endif()
    math(EXPR units "${batches} + ${alone}")
  endif()

  # A test program's own code (the test bodies and GoogleTest's macros)
  # gains nothing from -O2 but compiles a fifth slower with it; the code
  # under test, in the libraries, keeps the build's optimisation.
  if("GTest::gtest" IN_LIST links)
    target_compile_options(${target} PRIVATE $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-O1>)
    # The platform's faster linker for the test programs, if it names one.
    target_link_options(${target} PRIVATE ${VEXIL_TEST_LINK_OPTIONS})
  endif()

  if(NOT VEXIL_PRECOMPILE_HEADERS OR units LESS 2)
    return()  # one compiled source gains nothing from a precompiled header
  endif()
  set(headers "")
  foreach(row IN LISTS vexil_heavy_headers)
    string(REPLACE "|" ";" row "${row}")
    list(GET row 0 link)
    list(GET row 1 header)
    if(link IN_LIST links)
      list(APPEND headers ${header})
    endif()
  endforeach()
  if(headers)
    # One precompiled header per family: the targets of one kind (library
    # or executable) that precompile the same headers with the same
    # optimisation (the test programs' -O1) reuse the first one's.
    # CMake compiles with -Winvalid-pch, so a header GCC cannot reuse is a
    # warning, an error under VEXIL_WERROR, not a silent, slower compile.
    set(kind library)  # compiled as position-independent code (-fPIC)
    if(type STREQUAL "EXECUTABLE")
      set(kind program)  # -fPIE
    endif()
    string(JOIN "," family ${kind} ${headers})
    if("GTest::gtest" IN_LIST links)
      string(APPEND family ",test")
    endif()
    string(MAKE_C_IDENTIFIER "${family}" family)
    get_property(owner GLOBAL PROPERTY vexil_pch_${family})
    if(owner)
      target_precompile_headers(${target} REUSE_FROM ${owner})
    else()
      target_precompile_headers(${target} PRIVATE ${headers})
      set_property(GLOBAL PROPERTY vexil_pch_${family} ${target})
    endif()
    if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
      # ccache caches a compile that uses a precompiled header only when it
      # sees the header through the preprocessor (GCC) or the header carries
      # no time stamp (Clang).
      if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -fpch-preprocess)
      elseif(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
      endif()
    endif()
  endif()
endfunction()

vexil_targets_below(${PROJECT_SOURCE_DIR} vexil_all_targets)
foreach(target IN LISTS vexil_all_targets)
  vexil_speed_up(${target})
endforeach()

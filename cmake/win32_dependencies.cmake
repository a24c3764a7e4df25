# The cross build's dependencies. Debian has no Windows form of them:
# hidapi, GLFW and Dear ImGui are built from third_party/; fmt, spdlog,
# CLI11, nlohmann-json and stb come from Debian's headers (fmt, spdlog and
# stb_image compiled once in third_party/);
# GoogleTest is built from Debian's sources with the cross compiler.

# A folder of links to just those header folders. /usr/include itself must
# never be on the cross build's path: glibc's headers would shadow
# mingw-w64's.
set(VEXIL_HOST_HEADERS ${PROJECT_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${VEXIL_HOST_HEADERS})
foreach(name IN ITEMS fmt spdlog CLI nlohmann stb hidapi GLFW)
  if(NOT IS_DIRECTORY /usr/include/${name})
    message(FATAL_ERROR "/usr/include/${name} is missing: run scripts/setup")
  endif()
  file(CREATE_LINK /usr/include/${name} ${VEXIL_HOST_HEADERS}/${name} SYMBOLIC)
endforeach()

# fmt and spdlog are each compiled once (third_party/fmt_compiled.cpp,
# spdlog_compiled.cpp), as Debian's libraries are on Linux. Debian's
# spdlog/tweakme.h selects the external fmt.
add_library(fmt::fmt INTERFACE IMPORTED)
target_include_directories(fmt::fmt SYSTEM INTERFACE ${VEXIL_HOST_HEADERS})
target_link_libraries(fmt::fmt INTERFACE vexil_fmt)

add_library(spdlog::spdlog INTERFACE IMPORTED)
target_compile_definitions(spdlog::spdlog INTERFACE SPDLOG_COMPILED_LIB)
target_link_libraries(spdlog::spdlog INTERFACE vexil_spdlog fmt::fmt)

add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${VEXIL_HOST_HEADERS})

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${VEXIL_HOST_HEADERS})
set(nlohmann_json_FOUND TRUE)

# hidapi's header, Debian's as on Linux (pkg-config gives that folder there).
set(HIDAPI_INCLUDE_DIRS ${VEXIL_HOST_HEADERS}/hidapi)

if(BUILD_TESTING AND NOT VEXIL_FUZZ)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
endif()

add_subdirectory(third_party)

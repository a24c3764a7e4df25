# fmt, spdlog and stb_image, compiled into the programs from Debian's
# headers on every platform: the programs then need none of their shared
# libraries, whose names differ between Debian 12, Debian 13 and Ubuntu,
# and Windows has none to ship. Each is compiled once (third_party/), not
# in every file that includes it.
#
# Before including, a platform file sets VEXIL_COMPILED_IN_INCLUDE_DIR: the
# folder holding fmt/, spdlog/ and stb/ (Debian's /usr/include, or the cross
# build's folder of links to just those).

add_library(vexil_fmt STATIC ${PROJECT_SOURCE_DIR}/third_party/fmt_compiled.cpp)
target_include_directories(vexil_fmt SYSTEM PUBLIC ${VEXIL_COMPILED_IN_INCLUDE_DIR})
add_library(fmt::fmt ALIAS vexil_fmt)

# Debian's spdlog/tweakme.h selects the external fmt. Its colour sinks
# differ by platform.
vexil_platform_sources(vexil_spdlog_platform third_party CONCERNS spdlog_color_sinks)
list(TRANSFORM vexil_spdlog_platform PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
add_library(vexil_spdlog STATIC ${PROJECT_SOURCE_DIR}/third_party/spdlog_compiled.cpp ${vexil_spdlog_platform})
target_compile_definitions(vexil_spdlog PUBLIC SPDLOG_COMPILED_LIB)
target_link_libraries(vexil_spdlog PUBLIC vexil_fmt Threads::Threads)
add_library(spdlog::spdlog ALIAS vexil_spdlog)

# stb_image decodes the window icon's PNGs.
enable_language(C)
add_library(vexil_stb_image STATIC ${PROJECT_SOURCE_DIR}/third_party/stb_image.c)
target_include_directories(vexil_stb_image SYSTEM PUBLIC ${VEXIL_COMPILED_IN_INCLUDE_DIR}/stb)
add_library(vexil::stb_image ALIAS vexil_stb_image)

# stb_image_write writes the README's pictures from the build's tools only.
if(BUILD_TESTING)
  add_library(vexil_stb_image_write STATIC ${PROJECT_SOURCE_DIR}/third_party/stb_image_write.c)
  target_include_directories(vexil_stb_image_write SYSTEM PUBLIC ${VEXIL_COMPILED_IN_INCLUDE_DIR}/stb)
  add_library(vexil::stb_image_write ALIAS vexil_stb_image_write)
endif()

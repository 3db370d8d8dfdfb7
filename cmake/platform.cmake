# The Windows 3.1 layer, `platform`: for Linux, cross-compiled for Windows
# (MinGW-w64), or for a web page (Emscripten), from the same files but those
# that talk to the system.
get_filename_component(DOVRELIN_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

set(PLATFORM_SOURCES
  gdi/bitblt.cpp
  gdi/bitmap.cpp
  gdi/brush.cpp
  gdi/codepage.cpp
  gdi/dc.cpp
  gdi/display.cpp
  gdi/font.cpp
  gdi/font_face.cpp
  gdi/font_probe.cpp
  gdi/font_resource.cpp
  gdi/font_resource_file.cpp
  gdi/font_table.cpp
  gdi/objects.cpp
  gdi/palette.cpp
  gdi/surface.cpp
  gdi/text.cpp
  kernel/assert.cpp
  kernel/files.cpp
  kernel/module.cpp
  kernel/procinstance.cpp
  kernel/resource.cpp
  kernel/system.cpp
  kernel/trace.cpp
  user/input.cpp
  user/messagebox.cpp
  user/paint.cpp
  user/queue.cpp
  user/window.cpp
  user/window_dc.cpp
)
if(WIN32)
  list(APPEND PLATFORM_SOURCES
    gdi/system_fonts_win32.cpp kernel/files_win32.cpp kernel/folder_win32.cpp kernel/instance_win32.cpp
    kernel/module_win32.cpp kernel/user_file_win32.cpp)
elseif(EMSCRIPTEN)
  # A page has the POSIX files of its own memory, and no font but the ones
  # built in.
  list(APPEND PLATFORM_SOURCES
    gdi/system_fonts_builtin.cpp kernel/files_posix.cpp kernel/held_file.cpp kernel/instance_posix.cpp
    kernel/module_posix.cpp kernel/user_file_posix.cpp)
else()
  list(APPEND PLATFORM_SOURCES
    gdi/system_fonts_fontconfig.cpp kernel/files_posix.cpp kernel/held_file.cpp kernel/instance_posix.cpp kernel/module_posix.cpp
    kernel/user_file_posix.cpp)
endif()
list(TRANSFORM PLATFORM_SOURCES PREPEND ${DOVRELIN_ROOT}/platform/)

add_library(platform STATIC ${PLATFORM_SOURCES})
target_include_directories(platform PUBLIC ${DOVRELIN_ROOT})
target_compile_options(platform PRIVATE ${DOVRELIN_STRICT_WARNINGS})

if(WIN32 OR EMSCRIPTEN)
  # Glyphs from FreeType built here, as on Linux; the faces Windows may lack,
  # and a page has not, from Debian's fonts-liberation, built into every
  # program that links `platform`.
  add_subdirectory(${DOVRELIN_ROOT}/third_party/freetype ${CMAKE_BINARY_DIR}/freetype)
  set(LIBERATION_FOLDER /usr/share/fonts/truetype/liberation CACHE PATH "Where fonts-liberation's files are")
  set(LIBERATION_FONTS ${LIBERATION_FOLDER}/LiberationSans-Regular.ttf ${LIBERATION_FOLDER}/LiberationSansNarrow-Regular.ttf)
  foreach(font ${LIBERATION_FONTS})
    if(NOT EXISTS ${font})
      message(FATAL_ERROR "${font} is missing: scripts/setup installs fonts-liberation")
    endif()
  endforeach()
endif()
if(EMSCRIPTEN)
  enable_language(ASM)
  configure_file(${DOVRELIN_ROOT}/platform/gdi/builtin_fonts_web.S.in ${CMAKE_BINARY_DIR}/builtin_fonts.S @ONLY)
  set_source_files_properties(${CMAKE_BINARY_DIR}/builtin_fonts.S PROPERTIES OBJECT_DEPENDS "${LIBERATION_FONTS}")
  target_sources(platform PRIVATE ${CMAKE_BINARY_DIR}/builtin_fonts.S)
  target_link_libraries(platform PRIVATE freetype)
elseif(WIN32)
  configure_file(${DOVRELIN_ROOT}/platform/gdi/builtin_fonts_win32.rc.in ${CMAKE_BINARY_DIR}/builtin_fonts.rc @ONLY)
  set_source_files_properties(${CMAKE_BINARY_DIR}/builtin_fonts.rc PROPERTIES OBJECT_DEPENDS "${LIBERATION_FONTS}")
  add_library(builtin_fonts OBJECT ${CMAKE_BINARY_DIR}/builtin_fonts.rc)
  # A resource object has no symbol to pull it from a static library: it
  # goes onto the link line of every program that uses `platform`.
  target_link_libraries(platform PRIVATE freetype INTERFACE $<TARGET_OBJECTS:builtin_fonts> PUBLIC advapi32 shell32)
  add_dependencies(platform builtin_fonts)
else()
  pkg_check_modules(FONTS REQUIRED IMPORTED_TARGET freetype2 fontconfig)
  target_link_libraries(platform PRIVATE PkgConfig::FONTS)
endif()

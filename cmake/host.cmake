# The host: the option rows with what is made of them, the life cycle and
# pacing, the image files, and the back ends of the system built for (Linux:
# headless and SDL2; Windows: Win32; a web page: web). The one list of the
# host's sources, for the Linux build, the Windows build, the web page, the
# packaging tools and the tests.
set(HOST ${DOVRELIN_ROOT}/platform/host)

# Options as rows, and their reader: the host's and the idle watcher's.
add_library(option_rows STATIC ${HOST}/option_rows.cpp)
target_include_directories(option_rows PUBLIC ${DOVRELIN_ROOT})
# The host's options: their rows, and the texts made from them.
add_library(host_options STATIC
  ${HOST}/help_text.cpp ${HOST}/manual_page.cpp ${HOST}/options.cpp ${HOST}/speed.cpp ${HOST}/xscreensaver_config.cpp)
target_link_libraries(host_options PUBLIC option_rows)
foreach(library option_rows host_options)
  target_compile_options(${library} PRIVATE ${DOVRELIN_STRICT_WARNINGS})
endforeach()

# Pictures: where two differ, and (Linux) the PNG and GIF files written of them.
set(IMAGES_SOURCES ${HOST}/images/changes.cpp)
set(IMAGE_FILES OFF)
if(NOT WIN32 AND NOT EMSCRIPTEN)
  set(IMAGE_FILES ON)
endif()
if(IMAGE_FILES)
  list(APPEND IMAGES_SOURCES ${HOST}/images/gif.cpp ${HOST}/images/output_file.cpp ${HOST}/images/png.cpp)
endif()
add_library(images STATIC ${IMAGES_SOURCES})
target_link_libraries(images PUBLIC platform)
target_compile_options(images PRIVATE ${DOVRELIN_STRICT_WARNINGS})
if(IMAGE_FILES)
  pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
  find_path(GIF_INCLUDE_DIR gif_lib.h REQUIRED)
  find_library(GIF_LIBRARY gif REQUIRED)
  target_include_directories(images PRIVATE ${GIF_INCLUDE_DIR})
  target_link_libraries(images PRIVATE PkgConfig::PNG ${GIF_LIBRARY})
endif()

# The Windows saver's command line, which the Linux tests read too.
add_library(saver_command_line STATIC ${HOST}/win32/command_line.cpp)
target_include_directories(saver_command_line PUBLIC ${DOVRELIN_ROOT})
target_compile_options(saver_command_line PRIVATE ${DOVRELIN_STRICT_WARNINGS})

# The life cycle, pacing and presenting, written once for every back end.
set(HOST_SOURCES
  frame.cpp
  host.cpp
  placement.cpp
  show_place.cpp
  trace.cpp
  utf8.cpp
)
if(WIN32)
  list(APPEND HOST_SOURCES
    win32/backend.cpp
    win32/backends.cpp
    win32/broken_quotes.cpp
    win32/current_saver.cpp
    win32/dialog_template.cpp
    win32/files.cpp
    win32/notice.cpp
    win32/saver.cpp
    win32/screen.cpp
    win32/settings.cpp
    win32/settings_dialog.cpp
    win32/show_store.cpp
    win32/signals.cpp
    win32/wide.cpp
  )
elseif(EMSCRIPTEN)
  list(APPEND HOST_SOURCES
    web/backend.cpp
    web/backends.cpp
    web/page.cpp
    web/show_store.cpp
    web/signals.cpp
  )
else()
  list(APPEND HOST_SOURCES
    backends.cpp
    show_store_posix.cpp
    signals.cpp
    stream.cpp
  )
endif()
list(TRANSFORM HOST_SOURCES PREPEND ${HOST}/)
if(NOT WIN32 AND NOT EMSCRIPTEN)
  # The back ends are the folders whose doors the table of back ends
  # includes, each with all the sources in it: a new back end is its folder
  # and its row in the table.
  file(STRINGS ${HOST}/backends.cpp BACKEND_DOORS REGEX "^#include \"platform/host/[a-z0-9_]+/")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${HOST}/backends.cpp)
  foreach(door ${BACKEND_DOORS})
    string(REGEX REPLACE "^#include \"platform/host/([a-z0-9_]+)/.*" "\\1" folder "${door}")
    file(GLOB BACKEND_SOURCES CONFIGURE_DEPENDS ${HOST}/${folder}/*.cpp)
    list(APPEND HOST_SOURCES ${BACKEND_SOURCES})
  endforeach()
endif()
add_library(host STATIC ${HOST_SOURCES})
target_link_libraries(host PUBLIC host_options images platform)
target_compile_options(host PRIVATE ${DOVRELIN_STRICT_WARNINGS})
if(WIN32)
  # The settings dialog and the registry speak UTF-16 to Windows.
  target_compile_definitions(host PRIVATE UNICODE _UNICODE)
  target_link_libraries(host PUBLIC saver_command_line quotes PRIVATE comctl32 comdlg32 gdi32 user32 advapi32 shell32 winmm)
elseif(NOT EMSCRIPTEN)
  pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2 x11 xext xrender)
  find_package(Threads REQUIRED)
  target_link_libraries(host PUBLIC PkgConfig::SDL2 PRIVATE ${CMAKE_DL_LIBS} Threads::Threads)
endif()

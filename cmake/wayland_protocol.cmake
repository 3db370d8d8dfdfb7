# Client code for a Wayland protocol, from its XML by wayland-scanner: the
# header and the interface tables, built into TARGET. The protocols of
# wayland-protocols lie in WAYLAND_PROTOCOLS_DIR, KDE's in PLASMA_PROTOCOLS_DIR.
#   wayland_protocol(TARGET XML)
find_program(WAYLAND_SCANNER wayland-scanner REQUIRED)
pkg_get_variable(WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
find_path(PLASMA_PROTOCOLS_DIR idle.xml PATHS /usr/share/plasma-wayland-protocols REQUIRED NO_DEFAULT_PATH)

function(wayland_protocol target xml)
  get_filename_component(name ${xml} NAME_WE)
  set(header ${CMAKE_CURRENT_BINARY_DIR}/protocols/${name}-client-protocol.h)
  set(code ${CMAKE_CURRENT_BINARY_DIR}/protocols/${name}-protocol.c)
  add_custom_command(OUTPUT ${header} ${code}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/protocols
    COMMAND ${WAYLAND_SCANNER} client-header ${xml} ${header}
    COMMAND ${WAYLAND_SCANNER} private-code ${xml} ${code}
    DEPENDS ${xml}
    COMMENT "Generating the client code of ${name}")
  target_sources(${target} PRIVATE ${header} ${code})
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/protocols)
endfunction()

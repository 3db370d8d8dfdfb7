# The program's resources and the saver's rooms, each a library that uses
# only the rooms below it, on `platform` (cmake/platform.cmake): the same
# targets for Linux, for Windows and for the web page.
get_filename_component(DOVRELIN_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

# The program's resources, built into its file.
enable_language(ASM)
set(RESOURCES ${DOVRELIN_ROOT}/resources)
if(WIN32)
  set(RESOURCE_SECTION ".section .rdata, \"dr\"")
  set(STACK_NOTE "")
elseif(EMSCRIPTEN)
  set(RESOURCE_SECTION "")
  set(STACK_NOTE "")
else()
  set(RESOURCE_SECTION ".section .rodata")
  set(STACK_NOTE ".section .note.GNU-stack, \"\", @progbits")
endif()
configure_file(${RESOURCES}/resources.S.in ${CMAKE_BINARY_DIR}/resources.S @ONLY)
set_source_files_properties(${CMAKE_BINARY_DIR}/resources.S PROPERTIES
  OBJECT_DEPENDS "${RESOURCES}/quotations.inp;${RESOURCES}/dvhebrew.ttf;${RESOURCES}/dovrelin.ico")
add_library(program_resources STATIC ${CMAKE_BINARY_DIR}/resources.S ${RESOURCES}/resources.cpp)
target_link_libraries(program_resources PUBLIC platform)

add_library(sprite STATIC ${DOVRELIN_ROOT}/sprite/charsprite.cpp ${DOVRELIN_ROOT}/sprite/sprite.cpp)
target_link_libraries(sprite PUBLIC platform)
add_library(quotation STATIC ${DOVRELIN_ROOT}/quotation/quotation.cpp ${DOVRELIN_ROOT}/quotation/sprites.cpp)
target_link_libraries(quotation PUBLIC sprite)
add_library(presentation STATIC ${DOVRELIN_ROOT}/presentation/cycle.cpp ${DOVRELIN_ROOT}/presentation/scatter.cpp)
target_link_libraries(presentation PUBLIC quotation)
add_library(shell STATIC
  ${DOVRELIN_ROOT}/shell/install.cpp ${DOVRELIN_ROOT}/shell/show.cpp ${DOVRELIN_ROOT}/shell/winmain.cpp ${DOVRELIN_ROOT}/shell/wndproc.cpp)
target_link_libraries(shell PUBLIC presentation program_resources)
foreach(room program_resources sprite quotation presentation shell)
  target_compile_options(${room} PRIVATE ${DOVRELIN_STRICT_WARNINGS})
endforeach()
# The whole saver.
add_library(saver INTERFACE)
target_link_libraries(saver INTERFACE shell)

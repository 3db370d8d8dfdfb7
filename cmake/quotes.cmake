# The quotation file's room, `quotes`: a user's file read, made from UTF-8,
# checked whole and measured. The Linux build, the Windows build and the
# web page include this; its limits stand in quotes/limits.def, which the tools read too.
get_filename_component(DOVRELIN_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

set(QUOTES_SOURCES check.cpp measure.cpp resources.cpp shown.cpp take.cpp utf8.cpp)
list(TRANSFORM QUOTES_SOURCES PREPEND ${DOVRELIN_ROOT}/quotes/)
add_library(quotes STATIC ${QUOTES_SOURCES})
target_link_libraries(quotes PUBLIC platform)
target_compile_options(quotes PRIVATE ${DOVRELIN_STRICT_WARNINGS})

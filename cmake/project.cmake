# What every build of Dovrelin sets up alike, the Linux one and the Windows
# one: the language, the build type, the warnings, and the module's identity
# from its definition file. Included right after project().
get_filename_component(DOVRELIN_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE Release)
endif()

option(DOVRELIN_WERROR "Treat compiler warnings as errors" OFF)
# The project's own C++, and on Linux its C glue too; a vendored library's
# C (FreeType in the Windows build) keeps its authors' warnings.
if(WIN32)
  set(OWN_LANGUAGES CXX)
else()
  set(OWN_LANGUAGES C,CXX)
endif()
add_compile_options($<$<COMPILE_LANGUAGE:${OWN_LANGUAGES}>:-Wall> $<$<COMPILE_LANGUAGE:${OWN_LANGUAGES}>:-Wextra>)
if(DOVRELIN_WERROR)
  add_compile_options($<$<COMPILE_LANGUAGE:${OWN_LANGUAGES}>:-Werror>)
endif()
# The stricter warnings, for every target of the project's own C++.
set(DOVRELIN_STRICT_WARNINGS -Wshadow -Wconversion -Wsign-conversion)

file(STRINGS ${DOVRELIN_ROOT}/resources/dovrelin.def MODULE_NAME_LINE REGEX "^NAME ")
file(STRINGS ${DOVRELIN_ROOT}/resources/dovrelin.def MODULE_DESCRIPTION_LINE REGEX "^DESCRIPTION ")
string(REGEX REPLACE "^NAME +([^ ]+).*" "\\1" MODULE_NAME "${MODULE_NAME_LINE}")
string(REGEX REPLACE "^DESCRIPTION +'([^']*)'.*" "\\1" MODULE_DESCRIPTION "${MODULE_DESCRIPTION_LINE}")

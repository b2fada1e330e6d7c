# Helpers shared by every area of the build.

set(TOLVIDAR_SRC_ROOT ${CMAKE_SOURCE_DIR}/src)

function(tolvidar_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# tolvidar_add_library(<name> LIBS <libs...> [EXCLUDE <subfolders...>])
# A static library from every .cpp/.h below the calling folder, except the subfolders
# named (libraries of their own).
function(tolvidar_add_library name)
  cmake_parse_arguments(ARG "" "" "LIBS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  foreach(sub IN LISTS ARG_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${sub}/")
  endforeach()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${TOLVIDAR_SRC_ROOT})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  tolvidar_warnings(${name})
  target_precompile_headers(${name} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch.h)
endfunction()

# tolvidar_add_gtest(<name> SOURCES <files...> LIBS <libs...>)
# One test binary; each GoogleTest case becomes a CTest test.
function(tolvidar_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE tolvidar_testmain ${ARG_LIBS})
  tolvidar_warnings(${name})
  target_precompile_headers(${name} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch.h <gtest/gtest.h>)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()

# Helpers shared by every area of the build.

set(TOLVIDAR_SRC_ROOT ${PROJECT_SOURCE_DIR}/src)

function(tolvidar_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# Compiles every header of the library alone, without the precompiled header: one generated
# source per header that includes only it. With the tests these objects are part of the ordinary
# build, so a header that does not compile alone fails the build, and ccache and the build tool keep
# what did not change; nothing is optimised, since only whether a header compiles counts.
if(NOT TARGET header_check)
  add_custom_target(header_check)
endif()
if(TOLVIDAR_TESTS)
  set(TOLVIDAR_HEADER_CHECK_SCOPE "")
else()
  set(TOLVIDAR_HEADER_CHECK_SCOPE EXCLUDE_FROM_ALL)
endif()
function(tolvidar_header_check library)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${TOLVIDAR_SRC_ROOT} ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  file(RELATIVE_PATH here ${TOLVIDAR_SRC_ROOT} ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(sub IN LISTS ARGN) # subfolders that are libraries of their own
    list(FILTER headers EXCLUDE REGEX "^${here}/${sub}/")
  endforeach()
  set(sources)
  foreach(header IN LISTS headers)
    string(MAKE_C_IDENTIFIER ${header} id)
    set(source ${CMAKE_CURRENT_BINARY_DIR}/header_check/${id}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "#include \"${header}\"\n")
    list(APPEND sources ${source})
  endforeach()
  add_library(${library}_header_check OBJECT ${TOLVIDAR_HEADER_CHECK_SCOPE} ${sources})
  set_target_properties(${library}_header_check PROPERTIES AUTOMOC OFF AUTORCC OFF)
  target_link_libraries(${library}_header_check PRIVATE ${library})
  tolvidar_warnings(${library}_header_check)
  target_compile_options(${library}_header_check PRIVATE -O0 -g0)
  add_dependencies(header_check ${library}_header_check)
endfunction()

# One precompiled header (about 300 MB) serves every library built on the platform layer, which
# all have the same Qt modules and so the same definitions; the Qt Core-only libraries have their own.
function(tolvidar_precompiled_header name libs)
  get_property(owner GLOBAL PROPERTY TOLVIDAR_PCH_OWNER)
  if(name STREQUAL "tolvidar_platform")
    set_property(GLOBAL PROPERTY TOLVIDAR_PCH_OWNER ${name})
    target_precompile_headers(${name} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch.h)
  elseif(owner AND NOT libs STREQUAL "Qt6::Core")
    target_precompile_headers(${name} REUSE_FROM ${owner})
  else()
    target_precompile_headers(${name} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch.h)
  endif()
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
  tolvidar_precompiled_header(${name} "${ARG_LIBS}")
  tolvidar_header_check(${name} ${ARG_EXCLUDE})
endfunction()

# tolvidar_add_gtest(<name> SOURCES <files...> LIBS <libs...>)
# One test binary; each GoogleTest case becomes a CTest test.
function(tolvidar_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE tolvidar_testmain ${ARG_LIBS})
  tolvidar_warnings(${name})
  # Packages a test opens are checked by the program's package checker.
  add_dependencies(${name} tolvidar-olp-check)
  # Compiled once in the test main library; a test binary has the same Qt modules through it.
  target_precompile_headers(${name} REUSE_FROM tolvidar_testmain)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
  # The whole binary in one process and in a new random order each run (gtest prints the seed, which
  # --gtest_random_seed=N repeats): no test may depend on what an earlier one left behind.
  add_test(NAME ${name}.WholeBinaryShuffled COMMAND ${name} --gtest_shuffle --gtest_random_seed=0)
  set_tests_properties(${name}.WholeBinaryShuffled PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 1800)
endfunction()

# Shared build helpers. Folders add themselves: a folder with a CMakeLists.txt under
# src/, shell/, server/, tools/, tests/ or bench/ is picked up without editing a parent file.

# Every warning below is an error in the test command and in CI (MOONPINE_WERROR).
set(MOONPINE_WARNINGS -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual -Wold-style-cast
    -Wsuggest-override -Wimplicit-fallthrough -Wformat=2)
# clang's -Wnull-dereference reports a dereference of a pointer that is null on its face.
# GCC's is a guess of its optimiser that reports paths no caller takes, inside libstdc++'s
# istreambuf_iterator and GoogleTest's comparisons among them; the clang build carries it.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  list(APPEND MOONPINE_WARNINGS -Wnull-dereference)
endif()
# GCC 12 reports out-of-bounds copies inside libstdc++'s vector insert at -O2 that cannot
# happen (known false positives of -Warray-bounds and -Wstringop-overflow/-overread in that release).
# The sanitizer build checks real bounds at run time.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND MOONPINE_WARNINGS -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread)
endif()
if(MOONPINE_WERROR)
  list(APPEND MOONPINE_WARNINGS -Werror)
endif()
add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:${MOONPINE_WARNINGS}>")

if(MOONPINE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_compile_options(-fsanitize-ignorelist=${PROJECT_SOURCE_DIR}/cmake/sanitize-ignorelist.txt)
  endif()
endif()

# add_subdirectory() for every direct child of DIR that has a CMakeLists.txt, in name order.
function(moonpine_add_subdirs dir)
  set(base ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
  if(NOT IS_DIRECTORY ${base})
    return()
  endif()
  if(EXISTS ${base}/CMakeLists.txt)
    add_subdirectory(${base})
    return()
  endif()
  file(GLOB children RELATIVE ${base} ${base}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${base}/${child} AND EXISTS ${base}/${child}/CMakeLists.txt)
      add_subdirectory(${base}/${child})
    endif()
  endforeach()
endfunction()

# moonpine_library(NAME DIR [LIBS ...]): one static library from every .cpp under DIR (recursive).
function(moonpine_library name)
  cmake_parse_arguments(ARG "" "" "LIBS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(ex ${ARG_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "${ex}")
  endforeach()
  add_library(${name} STATIC ${srcs})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

# moonpine_test(NAME SOURCES ... LIBS ...): a GoogleTest binary registered with CTest.
function(moonpine_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
                       PROPERTIES ENVIRONMENT "MOONPINE_ASSETS=${CMAKE_BINARY_DIR}/assets:${PROJECT_SOURCE_DIR}/assets")
endfunction()

# moonpine_bench(NAME SOURCES ... LIBS ...): a Google Benchmark program (not run by CTest).
function(moonpine_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark Threads::Threads)
endfunction()

find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)

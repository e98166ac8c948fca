# Shared build helpers. Folders add themselves: a folder with a CMakeLists.txt under
# src/, shell/, server/, tools/, tests/ or bench/ is picked up without editing a parent file.

# Every warning below is an error in the test command and in CI (MOONPINE_WERROR).
# -Wconversion -Wsign-conversion: write static_cast for every narrowing or sign change that is meant.
set(MOONPINE_WARNINGS -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual -Wold-style-cast
    -Wsuggest-override -Wimplicit-fallthrough -Wformat=2 -Wconversion -Wsign-conversion)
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

# Debug information is most of a build folder (CI keeps a sanitizer and a fuzzer build on one
# disk): it is written compressed. gdb, valgrind and the sanitizers' symbolizer read it so.
include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)
check_cxx_compiler_flag(-gz MOONPINE_COMPILER_HAS_GZ)
check_linker_flag(CXX -gz MOONPINE_LINKER_HAS_GZ)
if(MOONPINE_COMPILER_HAS_GZ AND MOONPINE_LINKER_HAS_GZ)
  add_compile_options(-gz)
  add_link_options(-gz)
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

# The layers. A library's headers are reachable only by the targets that link it: each
# library gets its own include root under ${CMAKE_BINARY_DIR}/include/NAME holding one link to
# its folder, under the name its headers are included by ("net/...", "engine/...",
# "shell/desktop/..."). A folder that includes a header of a library it does not link fails
# to build ("No such file or directory").
set(MOONPINE_INCLUDE_ROOT ${CMAKE_BINARY_DIR}/include)

# The name a folder's headers are included by: src/X is "X", anything else its path from the root.
function(moonpine_include_name out dir)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${dir})
  string(REGEX REPLACE "^src/" "" rel "${rel}")
  set(${out} ${rel} PARENT_SCOPE)
endfunction()

# moonpine_expose(TARGET): TARGET's folder (the current one) becomes reachable to what links it.
function(moonpine_expose target)
  moonpine_include_name(rel ${CMAKE_CURRENT_SOURCE_DIR})
  set(root ${MOONPINE_INCLUDE_ROOT}/${target})
  get_filename_component(parent ${root}/${rel} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${rel} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${root})
endfunction()

# moonpine_header_library(NAME FILES h...): a header-only target exposing just those headers of
# the current folder (the wire records the development server shares with the client).
function(moonpine_header_library name)
  cmake_parse_arguments(ARG "" "" "FILES" ${ARGN})
  moonpine_include_name(rel ${CMAKE_CURRENT_SOURCE_DIR})
  set(root ${MOONPINE_INCLUDE_ROOT}/${name})
  file(MAKE_DIRECTORY ${root}/${rel})
  foreach(header ${ARG_FILES})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${header} ${root}/${rel}/${header} SYMBOLIC)
  endforeach()
  add_library(${name} INTERFACE)
  target_include_directories(${name} INTERFACE ${root})
endfunction()

# moonpine_library(NAME [LIBS ...] [EXCLUDE regex...]): one static library from every .cpp
# under the current folder (recursive). LIBS are what it links and so the only project
# headers, besides its own, that it may include.
function(moonpine_library name)
  cmake_parse_arguments(ARG "" "" "LIBS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(ex ${ARG_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "${ex}")
  endforeach()
  add_library(${name} STATIC ${srcs})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  moonpine_expose(${name})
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

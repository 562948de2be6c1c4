# Build cost per line. Nearly every file includes nlohmann/json.hpp (through the foundation
# headers) and every test file GoogleTest and gmock: parsing them again in each file is most of a
# clean build. With KDM_PCH they are precompiled once per build tree, in small host targets
# whose compile flags every library and test binary shares, and reused from there. With KDM_UNITY
# a folder's files compile a few at a time, so the inline code of those headers is generated once
# per batch instead of once per file; a file that cannot share a batch (a name that clashes at file
# scope with another file of its folder) sets SKIP_UNITY_BUILD_INCLUSION in its folder's
# CMakeLists.txt (kdm_unity_alone). Precompiled headers are always on. Unity batches are on in
# the test command's build (scripts/test), where they halve the compile time of a clean tree; a
# developer's own trees keep them off, since a change to one file recompiles its whole batch, so
# a clash shows first in the test command's build.
option(KDM_PCH "Precompile the heavy headers (JSON, GoogleTest) once and reuse them" ON)
option(KDM_UNITY "Compile each folder's files in batches (unity build)" OFF)
set(KDM_UNITY_BATCH_SIZE 8 CACHE STRING "Files per unity batch")

if(KDM_PCH)
  # A precompiled header is only used when every flag that can change its meaning matches.
  # -pthread (which cairo's and pango's flags bring to some targets) defines _REENTRANT, which the
  # C library headers read, so every target gets it.
  add_compile_options(-pthread)
  add_link_options(-pthread)
  # ccache caches files built on a precompiled header only when told that the header's macros and
  # times may be trusted (the header is rebuilt whenever what it includes changes).
  find_program(ENV_PROGRAM env)
  # Clang stamps a precompiled header with its time, which ccache cannot reuse.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_compile_options("SHELL:-Xclang -fno-pch-timestamp")
  endif()
  if(CCACHE_PROGRAM AND ENV_PROGRAM)
    set(launcher ${ENV_PROGRAM} CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
        ${CCACHE_PROGRAM})
    set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
  endif()
endif()

set(KDM_PCH_HEADERS
  <algorithm> <chrono> <cstdint> <functional> <map> <memory> <mutex> <optional> <set> <sstream>
  <string> <string_view> <unordered_map> <utility> <vector>
  <nlohmann/json.hpp> ${CMAKE_SOURCE_DIR}/platform/foundation/JsonInstance.h)
set(KDM_TEST_PCH_HEADERS ${KDM_PCH_HEADERS} <gtest/gtest.h> <gmock/gmock.h>)

# A host: an object library of one empty file, compiled with the options that follow its name (the
# libraries that reuse its header are compiled with the same).
function(kdm_pch_host host)
  set(src ${CMAKE_BINARY_DIR}/generated/${host}.cpp)
  if(NOT EXISTS ${src})
    file(WRITE ${src} "// Holds the precompiled headers the libraries and tests reuse.\n")
  endif()
  add_library(${host} OBJECT ${src})
  target_include_directories(${host} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
  target_compile_options(${host} PRIVATE ${KDM_WARNINGS} ${ARGN})
  if(host STREQUAL "kdm_test_pch")
    find_package(GTest REQUIRED)
    target_link_libraries(${host} PRIVATE GTest::gmock GTest::gtest)
    target_precompile_headers(${host} PRIVATE ${KDM_TEST_PCH_HEADERS})
  else()
    target_precompile_headers(${host} PRIVATE ${KDM_PCH_HEADERS})
  endif()
endfunction()

# Made here, in the top folder, so no folder's own settings reach them.
# A library that computes rather than waits (see kdm_library's COMPUTES) is optimised even in the
# sanitizer build, which the precompiled header it reuses must be too.
set(KDM_COMPUTES_OPTIONS $<$<CONFIG:asan>:-O1>)
if(KDM_PCH)
  kdm_pch_host(kdm_pch)
  kdm_pch_host(kdm_test_pch)
  kdm_pch_host(kdm_computes_pch ${KDM_COMPUTES_OPTIONS})
endif()

# Precompiled headers and unity batches for one library or test binary.
function(kdm_build_speed name host)
  if(KDM_PCH)
    target_precompile_headers(${name} REUSE_FROM ${host})
  endif()
  if(KDM_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KDM_UNITY_BATCH_SIZE})
    # In a batch each .cpp counts as an included file, so GCC reads a class of one file that holds
    # a type from that file's anonymous namespace as a header's fault; it is not one.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

# kdm_library(NAME SOURCES a.cpp b.cpp DEPS other_lib ... [COMPUTES])
#   One static library per source folder. Headers are included from the repository root
#   ("platform/dispatch/Dispatch.h"), so every target gets the root as include directory.
#   COMPUTES: the library's own work takes the time (not the timers it waits on), so it is
#   optimised in the sanitizer build too, which is otherwise left unoptimised (see BuildTypes.cmake).
function(kdm_library name)
  cmake_parse_arguments(ARG "COMPUTES" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
  target_compile_options(${name} PRIVATE ${KDM_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  if(ARG_COMPUTES)
    target_compile_options(${name} PRIVATE ${KDM_COMPUTES_OPTIONS})
    kdm_build_speed(${name} kdm_computes_pch)
  else()
    kdm_build_speed(${name} kdm_pch)
  endif()
endfunction()

# The address sanitizer's defaults for the programs the tests run (kdm_sanitizer_defaults(target)),
# in the sanitizer build only; ASAN_OPTIONS still overrides them.
# intercept_tls_get_addr=0: the runtime (LLVM 14's, and GCC 12's libasan taken from it) records
# each thread's blocks of dynamic TLS (the __thread variables of a library loaded with dlopen, such
# as libcurl's GnuTLS) and the leak check scans them as roots at exit. To find a block's size it
# guesses: a block that starts 16 bytes into a page is taken for one with an old C library's
# header before it, and the header is read from the 16 bytes before the block. Today's C library
# allocates the block with malloc, so those bytes are the sanitizer's own chunk header and the
# guessed range (from a thread id to tens of gigabytes on) crashes the leak check with SIGSEGV in
# ScanRangeForPointers after every test passed, whenever a live thread's block happened to land
# there. Without the recording the blocks are still scanned, as heap chunks reached from the
# thread's own TLS through its DTV, so leaks are found as before.
set(KDM_SANITIZER_DEFAULTS ${CMAKE_BINARY_DIR}/generated/kdm_sanitizer_defaults.cpp)
file(CONFIGURE OUTPUT ${KDM_SANITIZER_DEFAULTS} CONTENT
  [[// Generated by cmake/Kdm.cmake, which says why.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
  return "intercept_tls_get_addr=0";
}
]])
function(kdm_sanitizer_defaults target)
  target_sources(${target} PRIVATE $<$<CONFIG:asan>:${KDM_SANITIZER_DEFAULTS}>)
  # Compiled on its own: in a unity batch it would change every batch's text, and so its object.
  set_source_files_properties(${KDM_SANITIZER_DEFAULTS} TARGET_DIRECTORY ${target}
    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# kdm_test(NAME SOURCES ... DEPS ... [SHARDS n] [ENVIRONMENT VAR=value ...])
#   One GoogleTest binary per folder under tests/, registered with ctest as one test, or as n tests
#   (NAME-0 ... NAME-<n-1>) that each run every n-th case. End-to-end cases spend most of their
#   time waiting on the app's own timers (the splash, the HUD, page pushes) with the processor
#   idle, and the demo marketplace's cases on its sales, so a binary that holds many of them is
#   split: its parts wait side by side, and none comes near the time limit of one. ENVIRONMENT is
#   set for every part.
function(kdm_test name)
  cmake_parse_arguments(ARG "" "SHARDS" "SOURCES;DEPS;ENVIRONMENT" ${ARGN})
  find_package(GTest REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
  target_compile_options(${name} PRIVATE ${KDM_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest GTest::gtest_main Threads::Threads)
  kdm_build_speed(${name} kdm_test_pch)
  kdm_sanitizer_defaults(${name})
  set(environment "KDM_SOURCE_DIR=${CMAKE_SOURCE_DIR};TSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/tsan.supp"
      ${ARG_ENVIRONMENT})
  if(NOT ARG_SHARDS OR ARG_SHARDS LESS 2)
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
    set_tests_properties(${name} PROPERTIES TIMEOUT 600 ENVIRONMENT "${environment}")
    return()
  endif()
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(index RANGE ${last})
    add_test(NAME ${name}-${index} COMMAND ${name} --gtest_brief=1)
    # The split binaries are the long ones: ctest starts them first.
    set_tests_properties(${name}-${index} PROPERTIES TIMEOUT 600 COST 100
      ENVIRONMENT "${environment};GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${index}")
  endforeach()
endfunction()

# kdm_glob_library(NAME DEPS ...): a library of every .cpp in the calling folder.
function(kdm_glob_library name)
  cmake_parse_arguments(ARG "COMPUTES" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()  # a folder that has no code yet
  endif()
  set(computes "")
  if(ARG_COMPUTES)
    set(computes COMPUTES)
  endif()
  kdm_library(${name} SOURCES ${srcs} DEPS ${ARG_DEPS} ${computes})
endfunction()

# kdm_glob_test(NAME DEPS ... [SHARDS n] [ENVIRONMENT ...]): a test binary of every .cpp in the
# calling folder.
function(kdm_glob_test name)
  cmake_parse_arguments(ARG "" "SHARDS" "DEPS;ENVIRONMENT" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  kdm_test(${name} SOURCES ${srcs} DEPS ${ARG_DEPS} SHARDS ${ARG_SHARDS} ENVIRONMENT ${ARG_ENVIRONMENT})
endfunction()

# kdm_without_ubsan(a.cpp b.cpp ...): files of the calling folder that are mostly Boost.Beast and
# Asio templates (the demo server, the WebSocket client, tests that speak raw HTTP). The
# undefined-behaviour checks multiply their compile time by four in the sanitizer build for little
# code of ours; the address checks stay on.
function(kdm_without_ubsan)
  set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS $<$<CONFIG:asan>:-fno-sanitize=undefined>)
endfunction()

# kdm_unity_alone(a.cpp b.cpp ...): files of the calling folder that keep their own translation
# unit in a unity build, because a file-scope name of theirs clashes with another file's.
function(kdm_unity_alone)
  set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# kdm_host_imports(HOST [CHECK_ONLY] LIBRARIES lib...): HOST loads the shared libraries at run
# time and they take their platform code from it (cmake/HostImports.cmake). HOST links every name
# they take by declaration (its link fails when nothing defines one), and a test checks that the
# built HOST exports each of them. CHECK_ONLY adds the test alone, for a host linked elsewhere.
function(kdm_host_imports host)
  cmake_parse_arguments(ARG "CHECK_ONLY" "" "LIBRARIES" ${ARGN})
  set(files "")
  foreach(library IN LISTS ARG_LIBRARIES)
    list(APPEND files $<TARGET_FILE:${library}>)
  endforeach()
  set(script ${CMAKE_SOURCE_DIR}/cmake/HostImports.cmake)
  if(NOT ARG_CHECK_ONLY)
    set(imports ${CMAKE_CURRENT_BINARY_DIR}/${host}-imports.ld)
    add_custom_command(OUTPUT ${imports}
      COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DOUT=${imports} "-DLIBRARIES=${files}" -P ${script}
      DEPENDS ${ARG_LIBRARIES} ${script} ${CMAKE_SOURCE_DIR}/cmake/WriteIfChanged.cmake
      COMMENT "Listing what ${host} links for the libraries it loads" VERBATIM)
    add_custom_target(${host}-imports DEPENDS ${imports})
    add_dependencies(${host} ${host}-imports)
    target_link_options(${host} PRIVATE ${imports})
    set_property(TARGET ${host} APPEND PROPERTY LINK_DEPENDS ${imports})
  endif()
  add_test(NAME ${host}-exports-imports
    COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DHOST=$<TARGET_FILE:${host}> "-DLIBRARIES=${files}" -P ${script})
endfunction()

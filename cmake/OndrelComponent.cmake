# One static library per top-level folder, named ondrel_<folder>, built from every .cpp below the
# folder except tests/, fuzz/ and the executable's main.cpp. Sources are globbed so that adding a
# module never needs an edit here; re-run of CMake happens by itself (CONFIGURE_DEPENDS).
#
# Tests: <folder>/tests/*.cpp (recursively, but not tests/interop/) build into ondrel_<folder>_tests;
# <folder>/tests/interop/*.cpp build into ondrel_<folder>_interop_tests, labelled "interop", for the
# tests that call independent programs (xmllint, python3, soffice, ...).
#
# Build speed (the ci preset turns both on; dev and release build every file on its own, so a file
# that forgets an #include still fails there):
# - Unity builds (CMAKE_UNITY_BUILD, CMAKE_UNITY_BUILD_BATCH_SIZE): CMake compiles the sources of a
#   target in batches, each batch one generated file that #includes its members one after another.
#   Names at namespace scope of one member are then visible to the members after it, so two files of
#   a batch must not define the same name in an anonymous namespace, as `static`, or by `using`.
#   The batches follow the sorted file list, so a new file can bring together two files that never
#   met before. When two files collide, give the internal names that clash a name that says what
#   they are for (or move a helper that both need into a shared header and reuse it). Where that is
#   not possible, take the file out of the batches: list it, relative to the component folder, after
#   UNITY_EXCLUDE in the component's CMakeLists.txt; a pattern takes a whole folder out, for files
#   that follow a template which defines the same internal names in every file:
#       ondrel_component(sheets DEPS ... UNITY_EXCLUDE formula/parser.cpp tests/interop/*.cpp)
#   (this sets SKIP_UNITY_BUILD_INCLUSION on those files; generated sources are excluded where
#   they are added). `cmake --preset ci -DCMAKE_UNITY_BUILD=OFF` builds without batches.
#   Two more effects of the batches: `testing::` inside our namespaces may find a test helper
#   namespace of an earlier file (write `::testing::` for GoogleTest's), and a class that derives
#   from a type of the anonymous namespace warns (-Wsubobject-linkage) once its file is #included.
# - Precompiled headers (ONDREL_PCH): the standard and third-party headers that most files include
#   (never our own headers, which change often) are precompiled once for all libraries and once,
#   with GoogleTest and GoogleMock, for all test executables.
function(ondrel_component name)
  cmake_parse_arguments(ARG "" "LIBRARY" "DEPS;TEST_DEPS;UNITY_EXCLUDE" ${ARGN})
  if(ARG_LIBRARY)
    set(lib ${ARG_LIBRARY})
  else()
    set(lib ondrel_${name})
  endif()

  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.c")
  list(FILTER srcs EXCLUDE REGEX "/(tests|fuzz)/")
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  if(NOT srcs)
    set(srcs "${PROJECT_SOURCE_DIR}/cmake/empty.cpp")
  endif()
  add_library(${lib} STATIC ${srcs})
  ondrel_precompile_headers(${lib})
  target_include_directories(${lib} PUBLIC "${PROJECT_SOURCE_DIR}" "${PROJECT_BINARY_DIR}/generated")
  target_link_libraries(${lib} PUBLIC ${ARG_DEPS})

  set(test_root "${CMAKE_CURRENT_SOURCE_DIR}/tests")
  file(GLOB_RECURSE tsrcs CONFIGURE_DEPENDS "${test_root}/*.cpp")
  list(FILTER tsrcs EXCLUDE REGEX "/tests/interop/")
  if(tsrcs AND BUILD_TESTING)
    add_executable(${lib}_tests ${tsrcs})
    ondrel_precompile_headers(${lib}_tests TESTS)
    target_link_libraries(${lib}_tests PRIVATE ${lib} ${ARG_TEST_DEPS} GTest::gmock GTest::gtest_main)
    target_compile_definitions(${lib}_tests PRIVATE
      ONDREL_SOURCE_DIR="${PROJECT_SOURCE_DIR}" ONDREL_BINARY_DIR="${PROJECT_BINARY_DIR}")
    gtest_discover_tests(${lib}_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         PROPERTIES LABELS "${name}")
  endif()

  file(GLOB_RECURSE isrcs CONFIGURE_DEPENDS "${test_root}/interop/*.cpp")
  if(isrcs AND BUILD_TESTING)
    add_executable(${lib}_interop_tests ${isrcs})
    ondrel_precompile_headers(${lib}_interop_tests TESTS)
    target_link_libraries(${lib}_interop_tests PRIVATE ${lib} ${ARG_TEST_DEPS} GTest::gmock GTest::gtest_main)
    target_compile_definitions(${lib}_interop_tests PRIVATE
      ONDREL_SOURCE_DIR="${PROJECT_SOURCE_DIR}" ONDREL_BINARY_DIR="${PROJECT_BINARY_DIR}")
    gtest_discover_tests(${lib}_interop_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         TEST_LIST ${lib}_interop_list)
    # gtest_discover_tests flattens a list-valued property (LABELS "a;b" became LABELS a plus a
    # property named b), so the two labels are set after discovery, on the discovered tests.
    set(labels_script "${CMAKE_CURRENT_BINARY_DIR}/${lib}_interop_labels.cmake")
    file(WRITE "${labels_script}"
         "if(${lib}_interop_list)\n  set_tests_properties(\${${lib}_interop_list} PROPERTIES LABELS \"${name};interop\")\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${labels_script}")
  endif()

  foreach(pattern IN LISTS ARG_UNITY_EXCLUDE)
    file(GLOB excluded CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${pattern}")
    if(NOT excluded)
      message(FATAL_ERROR "UNITY_EXCLUDE of ${name}: no file matches ${CMAKE_CURRENT_SOURCE_DIR}/${pattern}")
    endif()
    set_source_files_properties(${excluded} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()

# The headers that most files of a target include and that never change with our code.
set(ONDREL_PCH_HEADERS
  <algorithm> <array> <chrono> <cmath> <cstddef> <cstdint> <cstring> <expected> <filesystem>
  <functional> <limits> <map> <memory> <optional> <span> <string> <string_view> <unordered_map>
  <utility> <variant> <vector> <fmt/format.h>)
set(ONDREL_PCH_TEST_HEADERS <fstream> <gtest/gtest.h> <gmock/gmock.h>)

# Two precompiled headers serve every target: one for the libraries, one (GoogleTest and GoogleMock
# added) for the test executables. Each is built once, in a small target of its own that has the
# compile definitions of its users: g++ does not use a precompiled header made with other macro
# values (-Winvalid-pch names the macro), and falls back to reading the headers.
function(ondrel_precompile_headers target)
  cmake_parse_arguments(ARG "TESTS" "" "" ${ARGN})
  if(NOT ONDREL_PCH)
    return()
  endif()
  if(ARG_TESTS)
    set(owner ondrel_pch_tests)
  else()
    set(owner ondrel_pch)
  endif()
  if(NOT TARGET ${owner})
    add_library(${owner} OBJECT "${PROJECT_SOURCE_DIR}/cmake/empty.cpp")
    target_link_libraries(${owner} PRIVATE fmt::fmt ondrel_backtrace)
    target_precompile_headers(${owner} PRIVATE ${ONDREL_PCH_HEADERS})
    if(ARG_TESTS)
      target_link_libraries(${owner} PRIVATE GTest::gmock GTest::gtest)
      target_compile_definitions(${owner} PRIVATE
        ONDREL_SOURCE_DIR="${PROJECT_SOURCE_DIR}" ONDREL_BINARY_DIR="${PROJECT_BINARY_DIR}")
      target_precompile_headers(${owner} PRIVATE ${ONDREL_PCH_TEST_HEADERS})
    endif()
  endif()
  target_precompile_headers(${target} REUSE_FROM ${owner})
endfunction()

# libFuzzer targets of a component: one executable per *_fuzz.cpp of the calling folder, linked
# with `library`, with any further sources given after it. Fuzz builds need clang
# (core/fuzz/CMakeLists.txt shows the configure line).
function(ondrel_fuzz_targets library)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(WARNING "ONDREL_FUZZ needs clang; the fuzz targets are skipped")
    return()
  endif()
  file(GLOB fuzz_srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*_fuzz.cpp")
  foreach(src IN LISTS fuzz_srcs)
    get_filename_component(stem ${src} NAME_WE)
    add_executable(${stem} ${src} ${ARGN})
    target_link_libraries(${stem} PRIVATE ${library})
    target_link_options(${stem} PRIVATE -fsanitize=fuzzer)
  endforeach()
endfunction()

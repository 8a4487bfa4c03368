# One static library per top-level folder, named ondrel_<folder>, built from every .cpp below the
# folder except tests/, fuzz/ and the executable's main.cpp. Sources are globbed so that adding a
# module never needs an edit here; re-run of CMake happens by itself (CONFIGURE_DEPENDS).
#
# Tests: <folder>/tests/*.cpp (recursively, but not tests/interop/) build into ondrel_<folder>_tests;
# <folder>/tests/interop/*.cpp build into ondrel_<folder>_interop_tests, labelled "interop", for the
# tests that call independent programs (xmllint, python3, soffice, ...).
function(ondrel_component name)
  cmake_parse_arguments(ARG "" "LIBRARY" "DEPS;TEST_DEPS" ${ARGN})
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
  target_include_directories(${lib} PUBLIC "${PROJECT_SOURCE_DIR}" "${PROJECT_BINARY_DIR}/generated")
  target_link_libraries(${lib} PUBLIC ${ARG_DEPS})

  set(test_root "${CMAKE_CURRENT_SOURCE_DIR}/tests")
  file(GLOB_RECURSE tsrcs CONFIGURE_DEPENDS "${test_root}/*.cpp")
  list(FILTER tsrcs EXCLUDE REGEX "/tests/interop/")
  if(tsrcs AND BUILD_TESTING)
    add_executable(${lib}_tests ${tsrcs})
    target_link_libraries(${lib}_tests PRIVATE ${lib} ${ARG_TEST_DEPS} GTest::gmock GTest::gtest_main)
    target_compile_definitions(${lib}_tests PRIVATE
      ONDREL_SOURCE_DIR="${PROJECT_SOURCE_DIR}" ONDREL_BINARY_DIR="${PROJECT_BINARY_DIR}")
    gtest_discover_tests(${lib}_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         PROPERTIES LABELS "${name}")
  endif()

  file(GLOB_RECURSE isrcs CONFIGURE_DEPENDS "${test_root}/interop/*.cpp")
  if(isrcs AND BUILD_TESTING)
    add_executable(${lib}_interop_tests ${isrcs})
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
endfunction()

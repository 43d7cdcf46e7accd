# pagora_add_test(NAME name SOURCES files... LIBS targets... [XVFB])
#
# One GoogleTest executable, registered case by case with CTest. Tests draw
# on Qt's offscreen platform; XVFB tests need a real X server and run under
# xvfb-run instead. Every case carries the executable's name as its label,
# so `ctest -L test_page` runs one executable's cases (one label only: test
# discovery would split a list of them).
find_package(GTest REQUIRED)
include(GoogleTest)

set(PAGORA_TEST_DATA ${CMAKE_SOURCE_DIR}/tests/data)

function(pagora_add_test)
  cmake_parse_arguments(T "XVFB" "NAME" "SOURCES;LIBS" ${ARGN})
  # Every test program reads photos with the plugins shipped beside the
  # program (tests/support/ShippedPlugins.cpp), built before it runs.
  # Each also keeps its configuration below the build tree
  # (tests/support/TestHome.cpp).
  add_executable(${T_NAME} ${T_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/ShippedPlugins.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/TestHome.cpp)
  if(TARGET pagora_heif)
    add_dependencies(${T_NAME} pagora_heif)
  endif()
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${T_NAME} PRIVATE ${CMAKE_SOURCE_DIR})
  # One way of printing Qt values in failures for every source of a test.
  target_link_libraries(${T_NAME} PRIVATE Qt6::Core)
  target_compile_options(${T_NAME} PRIVATE -include ${CMAKE_SOURCE_DIR}/tests/support/QtPrinters.h)
  target_compile_definitions(${T_NAME} PRIVATE
    PAGORA_TEST_DATA="${PAGORA_TEST_DATA}"
    PAGORA_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    PAGORA_BIN_DIR="${PAGORA_BIN_DIR}"
    PAGORA_TEST_HOME="${CMAKE_BINARY_DIR}/tests/home")
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(T_XVFB)
    # Each case starts its own X server so a crash never leaves one behind.
    set_property(TARGET ${T_NAME} PROPERTY CROSSCOMPILING_EMULATOR xvfb-run -a -s "-screen 0 1600x1000x24")
    gtest_discover_tests(${T_NAME}
      DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=xcb" LABELS ${T_NAME})
  else()
    gtest_discover_tests(${T_NAME}
      DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS ${T_NAME})
  endif()
endfunction()
